#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs them: the large database is built in
# build-bench/data, every figure is printed with its reference and their ratio.
#   scripts/bench.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
source scripts/configure-once.sh
configure_once "$dir" . -DCMAKE_BUILD_TYPE=Release -DLQ_BUILD_BENCH=ON -DLQ_BUILD_GUI=OFF -DLQ_BUILD_TESTS=OFF
cmake --build "$dir" --target lq_bench
command -v sqlite3 >/dev/null || { echo "bench: the sqlite3 command-line tool is needed (scripts/setup.sh)"; exit 1; }
exec "$dir/bench/lq_bench" --folder "$dir/data" "$@"
