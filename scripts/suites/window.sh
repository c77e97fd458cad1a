#!/usr/bin/env bash
# The window tests: the real program under Xvfb with openbox, without a session bus.
# Prints "window: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/summary.sh
source scripts/xvfb.sh
build=${1:-build}

for tool in Xvfb openbox xdotool xprop WebKitWebDriver; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window: missing $tool (run scripts/setup.sh)"
    summary_line window 0 1
    exit 1
  fi
done
for binary in larkhollow-quizzender larkhollow-quizzender-webdriver; do
  if [ ! -x "$build/native/$binary" ]; then
    echo "window: $build/native/$binary is not built"
    summary_line window 0 1
    exit 1
  fi
done

# No session bus at all (never one that points at a dead socket), no accessibility bus.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export NO_AT_BRIDGE=1

start_display window || { summary_line window 0 1; exit 1; }

/usr/bin/python3 tests/window/run_tests.py "$build"
