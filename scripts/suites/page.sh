#!/usr/bin/env bash
# The page tests: Playwright with Debian's Chromium, the page wired to build/native/command-host.
# Prints "page: N passed, N failed" and exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/../../tests/page"

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lq-page-run.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
log="$run_dir/output.log"
mkdir -p "$run_dir/tmp"

if [ ! -d node_modules/@playwright/test ]; then
  npm ci --no-audit --no-fund --loglevel=error >"$run_dir/npm.log" 2>&1 || {
    cat "$run_dir/npm.log"; echo "page: 0 passed, 1 failed"; exit 1; }
fi

cores=$(nproc 2>/dev/null || echo 1)
workers=${PAGE_WORKERS:-$(( cores < 4 ? cores : 4 ))}

# Playwright and Chromium leave profile folders in TMPDIR: give them one that goes with the run.
TMPDIR="$run_dir/tmp" PAGE_WORKERS="$workers" \
  node node_modules/@playwright/test/cli.js test --workers="$workers" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}

if ! grep -qE '^page: [0-9]+ passed, [0-9]+ failed' "$log"; then
  echo "page: 0 passed, 1 failed"
  exit 1
fi
if [ "$rc" -ne 0 ] && grep -qE '^page: [0-9]+ passed, 0 failed' "$log"; then
  echo "page: 0 passed, 1 failed"
fi
exit "$rc"
