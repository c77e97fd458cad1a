#!/usr/bin/env bash
# The GoogleTest suites once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/ctest-summary.sh
dir=build-sanitize
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLQ_SANITIZE=ON -DLQ_BUILD_GUI=OFF \
    >/dev/null || { echo "sanitize: 0 passed, 1 failed"; exit 1; }
fi
cmake --build "$dir" || { echo "sanitize: 0 passed, 1 failed"; exit 1; }
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitize "$dir"
