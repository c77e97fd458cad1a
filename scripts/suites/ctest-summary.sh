# shellcheck shell=bash
# Sourced by the CTest-based suites: run_ctest NAME BUILD_DIR runs every test of BUILD_DIR and
# prints "NAME: N passed, N failed"; its status is ctest's (1 when no summary was printed).
source "$(dirname "${BASH_SOURCE[0]}")/summary.sh"

run_ctest() {
  local name=$1 dir=$2 out rc line all failed
  out=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$out" | tail -n 1)
  rm -f "$out"
  if [ -z "$line" ]; then summary_line "$name" 0 1; return 1; fi
  all=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  summary_line "$name" $((all - failed)) "$failed"
  return "$rc"
}
