"""Looking at and driving X11 windows under the test display (xdotool, xprop)."""
import subprocess
import time


def _run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def find_window(title, timeout=20.0, alive=None):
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


def window_name(window):
    return _run("xdotool", "getwindowname", window).strip()


def wm_state(window):
    return _run("xprop", "-id", window, "_NET_WM_STATE")


def is_maximized(window):
    state = wm_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def wait_until(predicate, timeout=10.0, step=0.1):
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


def key(window, *keys):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], capture_output=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "5", "--clearmodifiers", text], capture_output=True)
