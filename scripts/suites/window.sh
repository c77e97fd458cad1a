#!/usr/bin/env bash
# The window tests: the real program under Xvfb with openbox, without a session bus.
# Prints "window: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/suites/summary.sh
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

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# How long a first start on a slow, loaded machine may take before a step counts as failed.
start_deadline=60

# Xvfb picks a free display number and writes it to the pipe. The read returns as soon as the
# number is there; between reads it is checked that Xvfb is still running.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
xvfb_status=""
started=$SECONDS
while [ $((SECONDS - started)) -lt "$start_deadline" ]; do
  if read -r -t 1 -u "$display_fd" display && [ -n "$display" ]; then break; fi
  display=""
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    wait "$xvfb_pid"; xvfb_status=$?; xvfb_pid=""
    break
  fi
done
if [ -z "$display" ]; then
  if [ -n "$xvfb_status" ]; then
    echo "window: Xvfb exited with status $xvfb_status before giving its display number"
  else
    echo "window: Xvfb gave no display number within ${start_deadline}s and is still running" \
      "(pid $xvfb_pid); stopping it"
  fi
  echo "window: Xvfb's log ($(wc -c <"$work/xvfb.log") bytes):"
  cat "$work/xvfb.log"
  summary_line window 0 1
  exit 1
fi
export DISPLAY=":$display"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# Wait until the window manager owns the screen; the maximised-window test needs it.
started=$SECONDS
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if ! kill -0 "$wm_pid" 2>/dev/null || [ $((SECONDS - started)) -ge "$start_deadline" ]; then
    if kill -0 "$wm_pid" 2>/dev/null; then
      echo "window: openbox did not take the screen within ${start_deadline}s and is still running"
    else
      wait "$wm_pid"; echo "window: openbox exited with status $? before taking the screen"
      wm_pid=""
    fi
    echo "window: openbox's log:"; cat "$work/openbox.log"
    summary_line window 0 1
    exit 1
  fi
  sleep 0.1
done

/usr/bin/python3 tests/window/run_tests.py "$build"
