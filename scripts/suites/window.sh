#!/usr/bin/env bash
# The window tests: the real program under Xvfb with openbox, without a session bus.
# Prints "window: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

for tool in Xvfb openbox xdotool xprop WebKitWebDriver; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window: missing $tool (run scripts/setup.sh)"
    echo "window: 0 passed, 1 failed"
    exit 1
  fi
done
for binary in larkhollow-quizzender larkhollow-quizzender-webdriver; do
  if [ ! -x "$build/native/$binary" ]; then
    echo "window: $build/native/$binary is not built"
    echo "window: 0 passed, 1 failed"
    exit 1
  fi
done

# No session bus at all (never one that points at a dead socket), no accessibility bus.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export NO_AT_BRIDGE=1

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  if read -r -t 0.1 -u "$display_fd" display && [ -n "$display" ]; then break; fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
done
if [ -z "$display" ]; then
  echo "window: Xvfb did not start"; cat "$work/xvfb.log"
  echo "window: 0 passed, 1 failed"
  exit 1
fi
export DISPLAY=":$display"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# Wait until the window manager owns the screen.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done

/usr/bin/python3 tests/window/run_tests.py "$build"
