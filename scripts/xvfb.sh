# shellcheck shell=bash
# Sourced by the scripts that need a private X display (the window suite, the benchmarks):
#   start_display NAME
# starts Xvfb on a free display number (one 1280x900 screen, 24 bits, no TCP) and openbox on it,
# waits until the window manager owns the screen (the window opens maximized only under one),
# exports DISPLAY, and makes stop_display the EXIT trap. Each wait has a deadline of
# display_deadline seconds. When a step fails it prints why and the failing program's log, each
# of its own lines starting with "NAME: ", and returns 1. Xvfb, openbox and xprop must be there.
# Safe under `set -e`.

# How long a first start on a slow, loaded machine may take before a step counts as failed.
display_deadline=60

_display_xvfb_pid=""
_display_wm_pid=""
_display_logs=""

# Ends openbox, then Xvfb, and removes their logs; does nothing the second time.
stop_display() {
  local pid
  for pid in "$_display_wm_pid" "$_display_xvfb_pid"; do
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  _display_wm_pid=""
  _display_xvfb_pid=""
  if [ -n "$_display_logs" ]; then rm -rf "$_display_logs"; fi
  _display_logs=""
}

start_display() {
  local name=$1 display="" xvfb_status="" wm_status=0 started fd
  _display_logs=$(mktemp -d)
  trap stop_display EXIT

  # Xvfb picks a free display number and writes it to the pipe. The read returns as soon as the
  # number is there; between reads it is checked that Xvfb is still running.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp -noreset >"$_display_logs/xvfb.log" 2>&1 &
  _display_xvfb_pid=$!
  started=$SECONDS
  while [ $((SECONDS - started)) -lt "$display_deadline" ]; do
    if read -r -t 1 -u "$fd" display && [ -n "$display" ]; then break; fi
    display=""
    if ! kill -0 "$_display_xvfb_pid" 2>/dev/null; then
      xvfb_status=0
      wait "$_display_xvfb_pid" || xvfb_status=$?
      _display_xvfb_pid=""
      break
    fi
  done
  exec {fd}<&-
  if [ -z "$display" ]; then
    if [ -n "$xvfb_status" ]; then
      echo "$name: Xvfb exited with status $xvfb_status before giving its display number"
    else
      echo "$name: Xvfb gave no display number within ${display_deadline}s and is still running" \
        "(pid $_display_xvfb_pid); stopping it"
    fi
    echo "$name: Xvfb's log ($(wc -c <"$_display_logs/xvfb.log") bytes):"
    cat "$_display_logs/xvfb.log"
    return 1
  fi
  export DISPLAY=":$display"

  openbox --sm-disable >"$_display_logs/openbox.log" 2>&1 &
  _display_wm_pid=$!
  started=$SECONDS
  until [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; do
    if ! kill -0 "$_display_wm_pid" 2>/dev/null || [ $((SECONDS - started)) -ge "$display_deadline" ]; then
      if kill -0 "$_display_wm_pid" 2>/dev/null; then
        echo "$name: openbox did not take the screen within ${display_deadline}s and is still running"
      else
        wait "$_display_wm_pid" || wm_status=$?
        echo "$name: openbox exited with status $wm_status before taking the screen"
        _display_wm_pid=""
      fi
      echo "$name: openbox's log:"
      cat "$_display_logs/openbox.log"
      return 1
    fi
    sleep 0.1
  done
}
