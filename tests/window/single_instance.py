"""One running program per data folder: a second start hands over to the running one without
touching the database, and a kill -9 of the running one leaves the folder free.

Registered in run_tests.py's TESTS; each test takes the shared context `ctx`.
"""
import os
import signal
import sqlite3
import subprocess

import program
import x11
from checks import Failure, check

TITLE = "Larkhollow Lesson Quizzender"


def schema_version(path):
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return db.execute("PRAGMA user_version").fetchone()[0]
    except sqlite3.Error:
        return None


def lock_file(home):
    return os.path.join(home.app_dir, "instance.lock")


def database_files(home):
    """Every file of the database (the file, and a journal if there is one) with its bytes and
    modification time, to show that a start left them alone."""
    found = {}
    for name in sorted(os.listdir(home.app_dir)):
        if name.startswith("larkhollow.db"):
            path = os.path.join(home.app_dir, name)
            with open(path, "rb") as f:
                found[name] = (f.read(), os.stat(path).st_mtime_ns)
    return found


def windows_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout
    return out.split()


def windows_titled(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                         capture_output=True, text=True).stdout
    return out.split()


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


def is_minimized(window):
    return "_NET_WM_STATE_HIDDEN" in x11.wm_state(window)


def has_open(pid, path):
    """True when process `pid` has `path` open."""
    folder = f"/proc/{pid}/fd"
    try:
        for fd in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, fd)) == path:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


class Folder:
    """A fresh data folder and the programs started on it; on leaving, every program still
    running is ended and the folder removed."""

    def __init__(self, ctx):
        self.ctx = ctx
        self.home = program.DataHome()
        self.apps = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for app in reversed(self.apps):
            app.stop()
        self.home.remove()

    def start(self):
        app = program.Program(self.ctx["app"], self.home.env(self.ctx["env"]))
        self.apps.append(app)
        return app

    def start_running(self):
        """Starts the program and waits until its window is up and its database is ready."""
        app = self.start()
        return app, wait_until_running(app, self.home)


def wait_until_running(app, home):
    window = x11.find_window(TITLE, timeout=60, alive=app.alive)
    check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
    check(x11.wait_until(lambda: os.path.exists(home.database) and schema_version(home.database) == 2, timeout=60),
          "the database did not reach schema version 2")
    check(x11.wait_until(lambda: "window x11" in read_note(home), timeout=30),
          f"the running program left no note of its window: {read_note(home)!r}")
    return window


def read_note(home):
    try:
        with open(lock_file(home)) as f:
            return f.read()
    except OSError:
        return ""


def expect_hand_over(app, how):
    """The second start ends by itself, normally, saying that the program is already running."""
    status, err = app.wait(60)
    check(status is not None, "the second start did not end")
    check(status == 0, f"the second start ended with status {status}: {err!r}")
    check(f"{TITLE} is already running on " in err and how in err,
          f"expected a line saying the program is already running ({how}), got {err!r}")


def test_second_start_brings_the_running_window_forward_and_leaves_the_database(ctx):
    with Folder(ctx) as folder:
        first, window = folder.start_running()
        subprocess.run(["xdotool", "windowminimize", "--sync", window], capture_output=True)
        check(x11.wait_until(lambda: is_minimized(window), timeout=30), "the window could not be minimised")
        before = database_files(folder.home)

        expect_hand_over(folder.start(), "its window was brought to the front")
        check(x11.wait_until(lambda: not is_minimized(window) and active_window() == window, timeout=30),
              f"the running window was not brought to the front: {x11.wm_state(window)!r}, "
              f"active {active_window()!r}, expected {window!r}")
        check(database_files(folder.home) == before, "the second start changed the database files")
        check(windows_titled(TITLE) == [window], f"windows titled {TITLE!r}: {windows_titled(TITLE)}")
        check(first.alive(), "the running program ended")


def test_second_start_that_cannot_bring_the_window_forward_says_so(ctx):
    with Folder(ctx) as folder:
        first, window = folder.start_running()
        # As on a desktop where no window can be found to bring forward (no X11 window).
        with open(lock_file(folder.home), "w") as f:
            f.write("")
        before = database_files(folder.home)

        second = folder.start()
        found = x11.wait_until(lambda: windows_of(second.process.pid) or not second.alive(), timeout=60)
        check(second.alive() and found, f"the second start showed no message (exit status {second.process.poll()})")
        message = found[-1]
        check(x11.window_name(message) == TITLE, f"the message's title is {x11.window_name(message)!r}")
        check(database_files(folder.home) == before, "the second start changed the database files")
        x11.key(message, "Return")
        expect_hand_over(second, "said so in a message")
        check(database_files(folder.home) == before, "the second start changed the database files")
        check(first.alive() and windows_titled(TITLE) == [window], "the running program's window is gone")


def test_after_kill_nine_of_the_running_program_a_new_start_works(ctx):
    with Folder(ctx) as folder:
        first, _ = folder.start_running()
        first.process.send_signal(signal.SIGKILL)
        first.process.wait(30)

        second, window = folder.start_running()
        # It holds the folder now: a third start hands over to it.
        expect_hand_over(folder.start(), "its window was brought to the front")
        check(second.alive() and windows_titled(TITLE) == [window], "the new start's window is gone")


def test_start_while_the_running_program_closes_waits_for_it_and_then_opens(ctx):
    with Folder(ctx) as folder:
        first, _ = folder.start_running()
        # As between closing the window and the end of the process.
        with open(lock_file(folder.home), "w") as f:
            f.write("closing\n")
        second = folder.start()
        lock = lock_file(folder.home)
        check(x11.wait_until(lambda: has_open(second.process.pid, lock) or not second.alive(), timeout=60),
              "the second start did not come to the data folder's lock")
        if not second.alive():
            raise Failure(f"the second start ended: {second.wait(10)}")
        first.process.send_signal(signal.SIGKILL)
        first.process.wait(30)
        check(wait_until_running(second, folder.home), "the second start did not open")


TESTS = [
    test_second_start_brings_the_running_window_forward_and_leaves_the_database,
    test_second_start_that_cannot_bring_the_window_forward_says_so,
    test_after_kill_nine_of_the_running_program_a_new_start_works,
    test_start_while_the_running_program_closes_waits_for_it_and_then_opens,
]
