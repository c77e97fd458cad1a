#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/suites/summary.sh

scripts/setup.sh || { echo "setup failed"; exit 1; }
scripts/build.sh || { echo "build failed"; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
total_passed=0
total_failed=0
status=0

# Runs one suite; its output must contain a line "NAME: N passed, N failed".
run_suite() {
  local name=$1; shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.log"
  local rc=${PIPESTATUS[0]}
  local counts p f
  if ! counts=$(summary_counts "$name" "$logs/$name.log"); then
    echo "$name: no summary line (exit $rc)"
    total_failed=$((total_failed + 1)); status=1; return
  fi
  read -r p f <<<"$counts"
  total_passed=$((total_passed + p)); total_failed=$((total_failed + f))
  if [ "$rc" -ne 0 ] || [ "$f" -ne 0 ]; then status=1; fi
}

# Suites in order; each is scripts/suites/NAME.sh.
for name in unit sanitize fuzz page window accessibility; do
  [ -f "scripts/suites/$name.sh" ] || continue
  run_suite "$name" bash "scripts/suites/$name.sh"
done

counts_text "$total_passed" "$total_failed"
exit $status
