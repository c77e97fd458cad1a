# shellcheck shell=bash
# Sourced by every suite script and by scripts/test.sh: the one place that writes, and reads
# back, the summary lines.
#   summary_line NAME PASSED FAILED [SKIPPED]   prints "NAME: P passed, F failed" alone on a line,
#                                               with ", S skipped" when SKIPPED is given and not 0
#   counts_text PASSED FAILED [SKIPPED]         the same without "NAME: " (the total of all suites)
#   summary_counts NAME FILE                    prints "P F" from FILE's last summary line of NAME;
#                                               status 1 when it holds none
# The window runner and the page tests' reporter, in Python and JavaScript, write lines of the
# same form themselves.
counts_text() {
  local text="$1 passed, $2 failed"
  if [ "${3:-0}" != 0 ]; then text+=", $3 skipped"; fi
  echo "$text"
}

summary_line() {
  local name=$1
  shift
  echo "$name: $(counts_text "$@")"
}

summary_counts() {
  local line
  line=$(grep -E "^$1: [0-9]+ passed, [0-9]+ failed" "$2" | tail -n 1)
  [ -n "$line" ] || return 1
  sed -E 's/^[^:]+: ([0-9]+) passed, ([0-9]+) failed.*/\1 \2/' <<<"$line"
}
