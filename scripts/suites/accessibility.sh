#!/usr/bin/env bash
# What a screen reader receives from the real program: its accessibility tree and events on the
# engine's own accessibility bus, in a session bus of this run alone, under Xvfb with openbox.
# Prints "accessibility: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/summary.sh
build=${1:-build}

for tool in dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "accessibility: missing $tool (run scripts/setup.sh)"
    summary_line accessibility 0 1
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "accessibility: missing python3-pyatspi (run scripts/setup.sh)"
  summary_line accessibility 0 1
  exit 1
fi
for binary in larkhollow-quizzender command-host; do
  if [ ! -x "$build/native/$binary" ]; then
    echo "accessibility: $build/native/$binary is not built"
    summary_line accessibility 0 1
    exit 1
  fi
done

# The program talks to the accessibility bus, which it finds through the session bus: both live
# only as long as this run (never a bus address from outside, which may point at a dead socket).
unset DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE WAYLAND_DISPLAY
exec dbus-run-session -- bash -c '
  source scripts/suites/summary.sh
  source scripts/xvfb.sh
  start_display accessibility || { summary_line accessibility 0 1; exit 1; }
  /usr/bin/python3 tests/window/screen_reader.py "$1"
' accessibility "$build"
