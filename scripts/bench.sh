#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs them: the large database is built in
# build-bench/data, every figure is printed with its reference and their ratio. The window figure
# drives the WebDriver build of the program under a private Xvfb with openbox.
#   scripts/bench.sh [--runs N] [--only backup|commands|window]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
source scripts/configure-once.sh
configure_once "$dir" . -DCMAKE_BUILD_TYPE=Release -DLQ_BUILD_BENCH=ON -DLQ_BUILD_GUI=ON -DLQ_BUILD_TESTS=OFF
# A folder configured without the window gets it: the window figure needs the WebDriver build.
grep -q '^LQ_BUILD_GUI:BOOL=ON$' "$dir/CMakeCache.txt" || cmake -S . -B "$dir" -DLQ_BUILD_GUI=ON
cmake --build "$dir" --target lq_bench larkhollow-quizzender-webdriver
command -v sqlite3 >/dev/null || { echo "bench: the sqlite3 command-line tool is needed (scripts/setup.sh)"; exit 1; }
for tool in Xvfb openbox xprop WebKitWebDriver; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed for the window figure (scripts/setup.sh)"; exit 1; }
done
/usr/bin/python3 -c 'import selenium' 2>/dev/null ||
  { echo "bench: python3-selenium is needed for the window figure (scripts/setup.sh)"; exit 1; }
source scripts/xvfb.sh
start_display bench
"$dir/bench/lq_bench" --folder "$dir/data" \
  --window-program "$PWD/$dir/native/larkhollow-quizzender-webdriver" \
  --window-driver "$PWD/bench/window_round_trip.py" "$@"
