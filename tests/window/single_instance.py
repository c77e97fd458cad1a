"""One running program per data folder: a second start hands over to the running one without
touching the database, and a kill -9 of the running one leaves the folder free. That holds
when the lock file cannot be used or the data folder is read-only; a data folder where no lock
can be taken at all stops the start.

Registered in run_tests.py's TESTS; each test takes the shared context `ctx`.
"""
import os
import signal
import sqlite3
import subprocess
import time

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

    def start(self, as_nobody=False):
        app = program.Program(self.ctx["app"], self.home.env(self.ctx["env"]), as_nobody=as_nobody)
        self.apps.append(app)
        return app

    def start_running(self, as_nobody=False):
        """Starts the program and waits until its window is up and its database is ready."""
        app = self.start(as_nobody)
        return app, wait_until_running(app, self.home)


def wait_until_up(app, home):
    """Waits until the program's window is up and its database is ready; returns the window."""
    window = x11.find_window(TITLE, timeout=60, alive=app.alive)
    check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
    check(x11.wait_until(lambda: os.path.exists(home.database) and schema_version(home.database) == 2, timeout=60),
          "the database did not reach schema version 2")
    return window


def wait_until_running(app, home):
    """As wait_until_up, and the program has noted its window in the lock file."""
    window = wait_until_up(app, home)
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
        found = x11.wait_until(lambda: x11.windows_of(second.process.pid) or not second.alive(), timeout=60)
        check(second.alive() and found, f"the second start showed no message (exit status {second.process.poll()})")
        message = found[-1]
        check(x11.window_name(message) == TITLE, f"the message's title is {x11.window_name(message)!r}")
        check(database_files(folder.home) == before, "the second start changed the database files")
        x11.key(message, "Return")
        expect_hand_over(second, "said so in a message")
        check(database_files(folder.home) == before, "the second start changed the database files")
        # The X server takes the ended start's message window down once it sees the connection
        # close, which may come just after the process has ended.
        check(x11.wait_until(lambda: first.alive() and windows_titled(TITLE) == [window], timeout=30),
              f"the running program's window is gone (running: {first.alive()}, windows titled {TITLE!r}: "
              f"{windows_titled(TITLE)}, expected [{window!r}])")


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


def close_normally(app, window):
    """Closes the window as a user does and waits until the program has ended by itself."""
    check(x11.press_until_gone(window, "alt+F4"), "the window did not close on alt+F4")
    status, err = app.wait(x11.DEADLINE)
    check(status == 0, f"the program did not end normally after its window closed: {status}, {err!r}")


# How long after the running program has noted its window the start that hands over to it may
# take to end: far more than it needs on a busy machine, and far less than a start that waits
# for a program to close would take (it waits up to 30 s).
HAND_OVER_DEADLINE = 15.0


def test_two_starts_right_after_a_normal_close_open_one_window_at_once(ctx):
    # As a double click on the desktop entry: two starts 0.2 s apart, just after the program was
    # closed normally (which leaves the note that it was closing).
    with Folder(ctx) as folder:
        app, window = folder.start_running()
        for round_number in range(1, 4):
            close_normally(app, window)
            check(read_note(folder.home) == "closing\n",
                  f"round {round_number}: a normal close left the note {read_note(folder.home)!r}")
            pair = [folder.start()]
            time.sleep(0.2)
            pair.append(folder.start())
            # When the one that goes on notes its window, and when the other ends: each seen
            # as it happens.
            noted_at = ended_at = None
            deadline = time.monotonic() + x11.DEADLINE
            while (noted_at is None or ended_at is None) and time.monotonic() < deadline:
                if noted_at is None and "window x11" in read_note(folder.home):
                    noted_at = time.monotonic()
                if ended_at is None and not all(a.alive() for a in pair):
                    ended_at = time.monotonic()
                time.sleep(0.05)
            ended = [a for a in pair if not a.alive()]
            check(noted_at is not None and len(ended) == 1,
                  f"round {round_number}: {len(ended)} of the two starts ended, note {read_note(folder.home)!r}")
            app = next(a for a in pair if a is not ended[0])
            window = wait_until_running(app, folder.home)
            status, err = ended[0].wait(10)
            check(status == 0 and "its window was brought to the front" in err,
                  f"round {round_number}: the start that handed over ended with {status}: {err!r}")
            # The hand-over came as soon as the window was there (the one that waited on the
            # last run's note would still be waiting).
            check(ended_at - noted_at < HAND_OVER_DEADLINE,
                  f"round {round_number}: the second start ended {ended_at - noted_at:.1f} s after "
                  "the running program noted its window")
            check(windows_titled(TITLE) == [window], f"round {round_number}: windows titled {TITLE!r}: "
                                                       f"{windows_titled(TITLE)}")
        close_normally(app, window)


def expect_hand_over_in_a_message(folder, first, window, as_nobody=False):
    """A second start, where the running program could note no window, says in a message that
    the program is running and ends once it is dismissed, leaving the database files alone."""
    before = database_files(folder.home)
    second = folder.start(as_nobody)
    found = x11.wait_until(lambda: x11.windows_of(second.process.pid) or not second.alive(), timeout=60)
    check(second.alive() and found, f"the second start showed no message (exit status {second.process.poll()}, "
                                    f"{second.wait(10)[1] if not second.alive() else ''!r})")
    check(x11.window_name(found[-1]) == TITLE, f"the message's title is {x11.window_name(found[-1])!r}")
    x11.key(found[-1], "Return")
    expect_hand_over(second, "said so in a message")
    check(database_files(folder.home) == before, "the second start changed the database files")
    check(first.alive() and window in x11.windows_of(first.process.pid),
          f"the running program's window is gone (running: {first.alive()})")


def node_kind(path):
    if os.path.islink(path):
        return "link"
    return "folder" if os.path.isdir(path) else "file" if os.path.exists(path) else "nothing"


def test_a_lock_file_that_cannot_be_used_still_keeps_a_second_start_off(ctx):
    for kind, make in [("folder", os.mkdir), ("link", lambda path: os.symlink(path + ".gone", path))]:
        with Folder(ctx) as folder:
            os.makedirs(folder.home.app_dir)
            make(lock_file(folder.home))
            first = folder.start()
            window = wait_until_up(first, folder.home)
            expect_hand_over_in_a_message(folder, first, window)
            check(node_kind(lock_file(folder.home)) == kind,
                  f"the lock file, a {kind}, is now a {node_kind(lock_file(folder.home))}")


def running_as_root():
    if os.geteuid() != 0:
        print("     (not run as root: it takes another user, for whom the folder is closed)", flush=True)
        return False
    return True


def made_by_nobody(folder):
    """Makes the data folder and its database as the user nobody's, through a first start of
    the program as that user, and leaves them without a lock file."""
    program.hand_to_nobody(folder.home)
    first, _ = folder.start_running(as_nobody=True)
    first.stop()
    os.remove(lock_file(folder.home))


def test_a_read_only_data_folder_keeps_a_second_start_off(ctx):
    if not running_as_root():
        return
    with Folder(ctx) as folder:
        made_by_nobody(folder)
        os.chmod(folder.home.app_dir, 0o555)
        first = folder.start(as_nobody=True)
        window = wait_until_up(first, folder.home)
        expect_hand_over_in_a_message(folder, first, window, as_nobody=True)
        check(not os.path.exists(lock_file(folder.home)), "a lock file appeared in the read-only folder")
        os.chmod(folder.home.app_dir, 0o755)


def test_a_data_folder_where_no_lock_can_be_taken_stops_the_start(ctx):
    if not running_as_root():
        return
    with Folder(ctx) as folder:
        made_by_nobody(folder)
        # The database may still be opened by its name, but the folder can be neither read (to
        # lock it) nor written (to make a lock file).
        os.chown(folder.home.app_dir, 0, 0)
        os.chmod(folder.home.app_dir, 0o111)
        before = database_files(folder.home)
        app = folder.start(as_nobody=True)
        status, err = app.wait(60)
        check(status is not None and status != 0, f"the start did not stop with a failure: {status}, {err!r}")
        lines = [line for line in err.splitlines()
                 if line.startswith("error while running the application: Failed to lock app data dir: ")]
        check(len(lines) == 1 and "can be locked" in lines[0], f"expected one line saying why, got {err!r}")
        check(database_files(folder.home) == before, "the stopped start changed the database files")
        os.chmod(folder.home.app_dir, 0o755)


TESTS = [
    test_second_start_brings_the_running_window_forward_and_leaves_the_database,
    test_second_start_that_cannot_bring_the_window_forward_says_so,
    test_after_kill_nine_of_the_running_program_a_new_start_works,
    test_start_while_the_running_program_closes_waits_for_it_and_then_opens,
    test_two_starts_right_after_a_normal_close_open_one_window_at_once,
    test_a_lock_file_that_cannot_be_used_still_keeps_a_second_start_off,
    test_a_read_only_data_folder_keeps_a_second_start_off,
    test_a_data_folder_where_no_lock_can_be_taken_stops_the_start,
]
