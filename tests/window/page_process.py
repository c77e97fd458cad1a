"""The page's web process ending under the running program (as a crash or the out-of-memory
killer ends it): the page is loaded again in a new web process, starts as at start-up (the
settings asked through the bridge, the login prompt) and takes real key presses (a PIN, checked
through the bridge); a native dialog that the ended page had open closes with it; a page that
ends again and again makes the program say so and close.

Registered in run_tests.py's TESTS; each test takes the shared context `ctx`.
"""
import os
import re
import signal
import subprocess

import bridge_tests
import program
import x11
from checks import Failure, check, equal
from program_driver import ProgramDriver

TITLE = "Larkhollow Lesson Quizzender"

# A point inside the page's sidebar, which is white in the light theme, and shaded dark while
# the themed modal is open (on the tests' 1280x900 screen).
SIDEBAR_POINT = (40, 300)


def web_processes(pid):
    """The ids of the WebKit web processes among the descendants of process `pid`."""
    found = []
    pending = [pid]
    while pending:
        parent = pending.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{parent}/task/{task}/children") as f:
                    children = [int(child) for child in f.read().split()]
            except OSError:
                continue
            for child in children:
                pending.append(child)
                try:
                    with open(f"/proc/{child}/cmdline", "rb") as f:
                        if b"WebKitWebProcess" in f.read().split(b"\0")[0]:
                            found.append(child)
                except OSError:
                    pass
    return sorted(found)


def kill_the_web_process(app):
    """Kills the program's one web process with SIGKILL and waits until a new one has taken its
    place; returns the new one's id."""
    before = x11.wait_until(lambda: web_processes(app.process.pid), timeout=60)
    check(len(before) == 1, f"expected one web process, found {before}")
    os.kill(before[0], signal.SIGKILL)
    after = x11.wait_until(lambda: [p for p in web_processes(app.process.pid) if p not in before] or
                           not app.alive(), step=0.02)
    if not app.alive():
        raise Failure(f"the program ended when its web process was killed: {app.wait(10)}")
    check(after, "no new web process replaced the killed one")
    return after[0]


def sidebar_is_shaded(window):
    """True while the themed modal's shade covers the page (the sidebar's white is darkened)."""
    x, y = SIDEBAR_POINT
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+{x}+{y}", "-format", "%[fx:intensity]",
                          "info:"], capture_output=True, text=True).stdout.strip()
    try:
        return float(out) < 0.7
    except ValueError:
        return False


# The focus ring round a focused control, in the light theme: the theme's text colour #1e293b (a
# unit or two either way, as the screen's depth rounds it). A text field's ring lies inside its
# border, 3px wide.
RING_PIXEL = rb"[\x1c-\x20][\x27-\x2b][\x39-\x3d]"
RING_WIDTH = 3
# A focused text field is far wider than any focused button.
FIELD_WIDTH = 200
# The ring's top and bottom edges: a run of ring pixels as wide as a field, which no text makes.
RING_EDGE = re.compile(rb"(?:" + RING_PIXEL + rb"){%d,}" % FIELD_WIDTH, re.DOTALL)
# Dark pixels inside a field: its caret alone has fewer, one typed character (or dot) more.
TYPED_PIXELS = 40


def screenshot(window):
    """(width, height, RGB bytes) of `window` now."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not header:
        return 0, 0, b""
    return int(header.group(1)), int(header.group(2)), data[header.end():]


def focused_field(window):
    """None, or how many dark pixels the focused text field of `window` holds (its caret or
    its text), found by the focus ring round it."""
    width, _, pixels = screenshot(window)
    xs, ys = [], []
    for match in RING_EDGE.finditer(pixels):
        if match.start() % 3 == 0:
            xs += [match.start() // 3 % width, (match.end() // 3 - 1) % width]
            ys.append(match.start() // 3 // width)
    if not xs:
        return None
    dark = 0
    inset = RING_WIDTH + 1
    for y in range(min(ys) + inset, max(ys) - inset + 1):
        row = pixels[(y * width + min(xs) + inset) * 3:(y * width + max(xs) - inset + 1) * 3]
        dark += sum(1 for i in range(0, len(row), 3) if row[i] + row[i + 1] + row[i + 2] < 300)
    return dark


def type_into_the_next_field(window, text):
    """Waits until a prompt's empty field has the focus (the page gives it shortly after the
    prompt opens), types `text` there and waits until it shows."""
    empty = x11.wait_until(lambda: (focused_field(window) or TYPED_PIXELS) < TYPED_PIXELS, step=0.02)
    check(empty, f"no empty field took the focus to type {text!r} into")
    check(x11.activate(window), "the window did not become active")
    x11.type_text(text)
    check(x11.wait_until(lambda: (focused_field(window) or 0) >= TYPED_PIXELS, step=0.02),
          f"{text!r} did not show in the focused field")


PIN = "2468"


def set_the_pin(ctx, home):
    """Gives the data folder a parent PIN (as the command layer stores it), so that the page
    opens on its login prompt."""
    os.makedirs(home.app_dir)
    host = bridge_tests.CommandHost(os.path.join(ctx["build"], "native", "command-host"), home.database)
    host.reply("setup_pin", {"pin": PIN, "q1": "Pet?", "a1": "Rex", "q2": "Town?", "a2": "Ely"})
    host.close()


def start_on_the_login_prompt(ctx, home):
    """Starts the program on a data folder whose parent PIN is set, on the page's login prompt."""
    set_the_pin(ctx, home)
    app = program.Program(ctx["app"], home.env(ctx["env"]))
    window = x11.find_window(TITLE, alive=app.alive)
    check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
    return app, window


def kill_and_wait_for_the_page(app, window):
    """With text typed into the login prompt (so that the dead page's last picture shows it),
    kills the web process and waits until the page, loaded again, has asked for the settings
    through the bridge and focused its login prompt's field, empty."""
    type_into_the_next_field(window, "1357")
    kill_the_web_process(app)
    check(x11.wait_until(lambda: (focused_field(window) or TYPED_PIXELS) < TYPED_PIXELS, step=0.02),
          "the page did not come back to its login prompt after its web process was killed")


def log_in(window):
    """Types the PIN into the login prompt with real keys and waits until parent mode is on."""
    type_into_the_next_field(window, PIN)
    x11.key(window, "Return")
    check(x11.wait_until(lambda: not sidebar_is_shaded(window)), "the PIN typed into the page was not taken")


class Running:
    """As `program.Program` for the program that a WebDriver session started (what the web
    process helpers need)."""

    def __init__(self, pid):
        self.process = type("Process", (), {"pid": pid})()

    def alive(self):
        return program.is_running(self.process.pid)


def click(window, point):
    """A real click at the page's point (x, y)."""
    check(x11.activate(window), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(point[0])), str(int(point[1])), "click", "1"],
                   capture_output=True)


CENTRE = "const r = document.getElementById(arguments[0]).getBoundingClientRect(); " \
         "return [r.left + r.width / 2, r.top + r.height / 2];"


def where_the_buttons_are(ctx, home):
    """Where the page shows, in parent mode, the buttons that open its file dialogs and its
    progress report, and the report's print button: read in the test-only build on the same
    data folder and screen, which lays the page out as the program does."""
    driver = ProgramDriver(ctx["webdriver_app"], home.env(ctx["env"]))
    try:
        window = x11.find_window(TITLE, alive=Running(driver.program_pid).alive)
        check(window, f"no window titled {TITLE!r}")
        log_in(window)
        points = {name: driver.execute_script(CENTRE, name)
                  for name in ["export-data-btn", "import-data-btn", "open-dashboard-btn"]}
        click(window, points["open-dashboard-btn"])
        driver.wait_for("return getComputedStyle(document.getElementById('dashboard-modal')).display === 'flex';")
        points["print-dashboard-btn"] = driver.execute_script(CENTRE, "print-dashboard-btn")
        return points
    finally:
        driver.quit()


def open_by_clicks(*buttons):
    def open_dialog(window, points):
        for button in buttons:
            click(window, points[button])
    return open_dialog


# Each native dialog that the page opens, how it is opened (the page's own buttons, clicked in
# the program; a message box, which the page opens only from a script, in the test-only build),
# and the title it shows.
PAGE_DIALOGS = [
    ("the export's file dialog", open_by_clicks("export-data-btn"), "Save File"),
    ("the import's file dialog", open_by_clicks("import-data-btn"), "Open File"),
    ("the report's print dialog", open_by_clicks("open-dashboard-btn", "print-dashboard-btn"), "Print"),
    ("a message box", "window.larkhollow.dialog.message('Saved.', {title: 'A message of the page'});",
     "A message of the page"),
]


def test_a_dialog_of_a_page_whose_process_ended_closes_and_the_new_page_answers(ctx):
    points = None
    for what, how, title in PAGE_DIALOGS:
        home = program.DataHome()
        driver = None
        app = None
        try:
            set_the_pin(ctx, home)
            if callable(how):
                points = points or where_the_buttons_are(ctx, home)
                app = program.Program(ctx["app"], home.env(ctx["env"]))
            else:
                driver = ProgramDriver(ctx["webdriver_app"], home.env(ctx["env"]))
                app = Running(driver.program_pid)
            window = x11.find_window(TITLE, alive=app.alive)
            check(window, f"{what}: no window titled {TITLE!r}")
            log_in(window)
            if callable(how):
                how(window, points)
            else:
                driver.execute_script(how)
            dialog = x11.find_window(title, alive=app.alive)
            check(dialog, f"{what}: the dialog titled {title!r} did not open")
            kill_the_web_process(app)
            check(x11.wait_until(lambda: not x11.is_shown(dialog)),
                  f"{what}: the dialog stayed after the page's web process was killed")
            # The page loaded again takes real keys, and its calls are answered.
            check(x11.wait_until(lambda: (focused_field(window) or TYPED_PIXELS) < TYPED_PIXELS, step=0.02),
                  f"{what}: the page did not come back to its login prompt")
            log_in(window)
            check(app.alive(), f"{what}: the program ended")
            check(not [w for w in x11.windows_of(app.process.pid) if w != window],
                  f"{what}: another window of the program is open")
            check(x11.press_until_gone(window, "alt+F4"), f"{what}: the window did not close on alt+F4")
            if driver is None:
                status, err = app.wait(x11.DEADLINE)
                check(status == 0, f"{what}: the program did not end normally after its window closed: "
                                   f"{status}, {err!r}")
            check(x11.wait_until(lambda: not app.alive()), f"{what}: the program outlived its window")
        finally:
            if app is not None and app.alive():
                os.kill(app.process.pid, signal.SIGKILL)
            if driver is not None:
                driver.quit()
            elif app is not None:
                app.stop()
            home.remove()


def test_a_killed_page_process_is_replaced_and_the_page_answers_real_keys_again(ctx):
    home = program.DataHome()
    app = None
    try:
        app, window = start_on_the_login_prompt(ctx, home)
        kill_and_wait_for_the_page(app, window)
        # The PIN typed with real key presses is checked through the bridge: the login prompt
        # closes into parent mode (a wrong one would leave the "Incorrect PIN." alert open).
        log_in(window)
        check(app.alive(), "the program ended")
    finally:
        if app is not None:
            app.stop()
        home.remove()


def test_a_page_process_that_keeps_ending_makes_the_program_say_so_and_close(ctx):
    home = program.DataHome()
    app = None
    try:
        app, window = start_on_the_login_prompt(ctx, home)
        before = open(home.database, "rb").read()
        # Each time the page is back before it ends again, as when it crashes in use.
        for _ in range(2):
            kill_and_wait_for_the_page(app, window)
        # The third end within the minute: no new page, but a message, and then the end.
        gone = web_processes(app.process.pid)
        os.kill(gone[0], signal.SIGKILL)
        message = x11.wait_until(lambda: [w for w in x11.windows_of(app.process.pid) if w != window] or
                                 not app.alive())
        check(app.alive() and message, f"no message appeared (exit status {app.process.poll()})")
        equal(x11.window_name(message[-1]), TITLE, "the message's title")
        check(not [p for p in web_processes(app.process.pid) if p not in gone],
              "the page was loaded again a third time")
        check(x11.press_until_gone(message[-1], "Return"), "the message did not close on Return")
        status, err = app.wait(x11.DEADLINE)
        check(status is not None and status != 0, f"the program did not end with a failure: {status}")
        lines = [line for line in err.splitlines() if line.startswith(
            "error while running the application: the page's web process ended 3 times within 60 s")]
        check(len(lines) == 1, f"expected one line saying why, got {err!r}")
        check(open(home.database, "rb").read() == before, "the database changed")
    finally:
        if app is not None:
            app.stop()
        home.remove()


TESTS = [
    test_a_killed_page_process_is_replaced_and_the_page_answers_real_keys_again,
    test_a_dialog_of_a_page_whose_process_ended_closes_and_the_new_page_answers,
    test_a_page_process_that_keeps_ending_makes_the_program_say_so_and_close,
]
