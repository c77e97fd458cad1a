#!/usr/bin/env bash
# The GoogleTest suites through CTest.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/ctest-summary.sh
run_ctest unit build
