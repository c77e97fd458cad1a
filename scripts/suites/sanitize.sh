#!/usr/bin/env bash
# The GoogleTest suites once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/summary.sh
source scripts/suites/ctest-summary.sh
source scripts/configure-once.sh
dir=build-sanitize
configure_once "$dir" . -DCMAKE_BUILD_TYPE=Debug -DLQ_SANITIZE=ON -DLQ_BUILD_GUI=OFF >/dev/null ||
  { summary_line sanitize 0 1; exit 1; }
cmake --build "$dir" || { summary_line sanitize 0 1; exit 1; }
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitize "$dir"
