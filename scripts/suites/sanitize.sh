#!/usr/bin/env bash
# The GoogleTest suites once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -uo pipefail
cd "$(dirname "$0")/../.."
dir=build-sanitize
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLQ_SANITIZE=ON -DLQ_BUILD_GUI=OFF \
    >/dev/null || { echo "sanitize: 0 passed, 1 failed"; exit 1; }
fi
cmake --build "$dir" || { echo "sanitize: 0 passed, 1 failed"; exit 1; }
out=$(mktemp)
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$out" | tail -n 1)
rm -f "$out"
if [ -z "$line" ]; then echo "sanitize: 0 passed, 1 failed"; exit 1; fi
all=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
failed=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
echo "sanitize: $((all - failed)) passed, $failed failed"
exit $rc
