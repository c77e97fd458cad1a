"""Looking at and driving X11 windows under the test display (xdotool, xprop)."""
import subprocess
import time

# How long any wait for a window or a state may take on a fresh, busy machine. It is a deadline:
# a wait ends as soon as what it waits for is there.
DEADLINE = 60.0


def _run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def find_window(title, timeout=DEADLINE, alive=None):
    """The id of the visible window titled exactly `title`, polling until it appears."""
    deadline = time.monotonic() + timeout
    while True:
        ids = _run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()
        if ids:
            return ids[-1]
        if alive is not None and not alive():
            return None
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def windows_of(pid):
    """The visible windows of process `pid`."""
    return _run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()


def window_name(window):
    return _run("xdotool", "getwindowname", window).strip()


def wm_state(window):
    return _run("xprop", "-id", window, "_NET_WM_STATE")


def is_maximized(window):
    state = wm_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def wait_until(predicate, timeout=DEADLINE, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(step)


def geometry(window):
    """(width, height) of a window."""
    out = _run("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def screen_size():
    out = _run("xdotool", "getdisplaygeometry").split()
    return int(out[0]), int(out[1])


def is_shown(window):
    """True while `window` exists and is mapped."""
    return "Map State: IsViewable" in _run("xwininfo", "-id", window)


def active_window():
    return _run("xdotool", "getactivewindow").strip()


def activate(window):
    """Asks for `window` to become the active window and waits until the window manager says it
    is (True) or the window has gone (False)."""
    subprocess.run(["xdotool", "windowactivate", window], capture_output=True)
    wait_until(lambda: active_window() == window or not is_shown(window))
    return active_window() == window


def key(window, *keys):
    if not activate(window):
        raise RuntimeError(f"window {window} did not become active")
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], capture_output=True)


def press_until_gone(window, name, every=2.0):
    """Presses the key `name` in `window` until the window has gone (True), or gives up at the
    deadline (False). A dialog can drop a key that comes while it is still changing state (the
    file dialog leaves its list of recent files only some time after a path was typed), and
    nothing outside it shows when that is over."""
    deadline = time.monotonic() + DEADLINE
    while is_shown(window):
        if time.monotonic() > deadline:
            return False
        if activate(window):
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], capture_output=True)
        wait_until(lambda: not is_shown(window), timeout=every)
    return True


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "5", "--clearmodifiers", text], capture_output=True)
