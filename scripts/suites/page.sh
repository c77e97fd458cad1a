#!/usr/bin/env bash
# The page tests: Playwright with Debian's Chromium, the page wired to build/native/command-host.
# Prints "page: N passed, N failed" and exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/summary.sh
cd tests/page

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lq-page-run.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
log="$run_dir/output.log"
mkdir -p "$run_dir/tmp"

if [ ! -d node_modules/@playwright/test ]; then
  npm ci --no-audit --no-fund --loglevel=error >"$run_dir/npm.log" 2>&1 || {
    cat "$run_dir/npm.log"; summary_line page 0 1; exit 1; }
fi

cores=$(nproc 2>/dev/null || echo 1)
workers=${PAGE_WORKERS:-$(( cores < 4 ? cores : 4 ))}

# Playwright and Chromium leave profile folders in TMPDIR: give them one that goes with the run.
TMPDIR="$run_dir/tmp" PAGE_WORKERS="$workers" \
  node node_modules/@playwright/test/cli.js test --workers="$workers" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}

# The reporter writes the summary line; a run that wrote none, or that failed with none of its
# tests failed, counts as one failure.
if ! counts=$(summary_counts page "$log"); then
  summary_line page 0 1
  exit 1
fi
if [ "$rc" -ne 0 ] && [ "${counts#* }" = 0 ]; then
  summary_line page 0 1
fi
exit "$rc"
