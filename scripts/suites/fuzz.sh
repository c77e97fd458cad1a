#!/usr/bin/env bash
# The libFuzzer targets (clang-14, ASan + UBSan), built in their own folder and each run for a
# bounded time from the committed seed corpus. Any crash, sanitizer report, leak or timeout fails.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/configure-once.sh
source scripts/suites/summary.sh
dir=build-fuzz
seconds=${LQ_FUZZ_SECONDS:-60}
targets=(backup_reader_fuzz card_reader_fuzz dispatch_fuzz)

configure_once "$dir" fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null ||
  { summary_line fuzz 0 ${#targets[@]}; exit 1; }
cmake --build "$dir" --target "${targets[@]}" ||
  { summary_line fuzz 0 ${#targets[@]}; exit 1; }

# The targets run side by side; each grows a working corpus of its own beside the build, so the
# committed seeds stay as they are.
pids=()
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/${t%_fuzz}
  work=$dir/work/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" >"$work/log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(awk '/^stat::number_of_executed_units:/ {print $2}' "$dir/work/$t/log")
    rate=$(awk '/^stat::average_exec_per_sec:/ {print $2}' "$dir/work/$t/log")
    echo "$t: ok (${runs:-?} runs in ${seconds}s, ${rate:-?}/s)"
  else
    failed=$((failed + 1))
    echo "$t: FAILED; the end of its log ($dir/work/$t/log):"
    tail -n 40 "$dir/work/$t/log"
    ls "$dir/work/$t/artifacts"
  fi
done
summary_line fuzz "$passed" "$failed"
[ "$failed" -eq 0 ]
