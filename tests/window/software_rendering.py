"""The window on a software OpenGL renderer (Mesa's, as under Xvfb, in a virtual machine or on a
computer without a working graphics driver), where the page's web process would crash in its
OpenGL threads under heavy use: there it paints and composites the page without OpenGL. Its threads are
looked at by name (/proc/PID/task/*/comm) while the window's busiest views are used with real
keys and wheel turns, and again in the web process that takes over when one ends. The page looks
as it should there: the overlays shade what lies behind them (the themed modal above the report),
in both themes; the card list's header stays in place while the wheel scrolls the cards under it,
and the cards move by exactly the distance scrolled. (The printed report is printed_report.py's.)

Every program here gets LIBGL_ALWAYS_SOFTWARE=1, so that Mesa draws in software also on a machine
whose graphics processor it could use. Registered in run_tests.py's TESTS; each test takes the
shared context `ctx`.
"""
import os
import re
import subprocess
import time

import bridge_tests
import everyday_use
import page_process
import printed_report
import program
import x11
from checks import check, equal, run_reported
from program_driver import ProgramDriver

TITLE = "Larkhollow Lesson Quizzender"

# The names of the threads that draw with OpenGL in a web process: the engine's GPU painting
# workers (SkiaGPUWorker), its compositor (ThreadedCompositor, whose name the kernel keeps as
# its last 15 bytes) and the rasterizer threads of a Mesa llvmpipe context.
OPENGL_THREAD = re.compile(r"GPU|Compositor|llvmpipe")

ATTEMPTS = 600
CARDS = 30


def software_environment(ctx, home):
    env = home.env(ctx["env"])
    env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    return env


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


def check_no_opengl_threads(app, when):
    """The program's one web process runs and has no OpenGL thread; returns its id."""
    processes = x11.wait_until(lambda: page_process.web_processes(app.process.pid))
    check(len(processes) == 1, f"{when}: expected one web process, found {processes}")
    names = thread_names(processes[0])
    check("WebKitWebProces" in names, f"{when}: {processes[0]} is not a web process: {sorted(names)}")
    drawing = sorted(name for name in names if OPENGL_THREAD.search(name))
    equal(drawing, [], f"{when}: the web process's OpenGL threads (of {sorted(set(names))})")
    return processes[0]


def seed_a_busy_student(ctx, home):
    """A PIN; Ann with a published subject of CARDS cards and ATTEMPTS answers."""
    page_process.set_the_pin(ctx, home)
    host = bridge_tests.CommandHost(os.path.join(ctx["build"], "native", "command-host"), home.database)
    student = host.reply("add_student", {"name": "Ann"})["id"]
    subject = host.reply("add_subject", {"name": "Maths"})["id"]
    host.reply("toggle_subject_publish", {"subjectId": subject, "isPublished": True})
    for number in range(CARDS):
        host.reply("create_card", {"studentId": student, "subjectId": subject,
                                   "question": f"{number} and {number}?", "answer": str(2 * number)})
    card = host.reply("get_cards", {"studentId": student})[0]["id"]
    for number in range(ATTEMPTS):
        host.reply("save_attempt", {"studentId": student, "cardId": card, "isCorrect": number % 4 != 0})
    host.close()


def wheel(window, point, button, turns):
    check(x11.activate(window), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1])], capture_output=True)
    subprocess.run(["xdotool", "click", "--repeat", str(turns), "--delay", "40", button], capture_output=True)


# A point over the report's list of answers, and over the card list, on the tests' screen.
OVER_THE_REPORT = (640, 600)
OVER_THE_CARDS = (700, 600)


def test_the_web_process_draws_without_opengl_threads_in_the_busiest_views(ctx):
    home = program.DataHome()
    app = None
    try:
        seed_a_busy_student(ctx, home)
        app = program.Program(ctx["app"], software_environment(ctx, home))
        window = x11.find_window(TITLE, alive=app.alive)
        check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
        first = check_no_opengl_threads(app, "at the login prompt")

        # Parent mode by the PIN typed into the prompt; the card list turned by the wheel; the
        # report of ATTEMPTS answers opened from the keyboard and turned by the wheel; the theme
        # switched to dark and back from the keyboard.
        page_process.log_in(window)
        wheel(window, OVER_THE_CARDS, "5", 10)
        printed_report.press(window, *["Tab"] * 9, "Return")
        printed_report.wait_for(window, printed_report.SIDEBAR_PADDING, printed_report.REPORT_OPEN["light"],
                                "the report did not open")
        wheel(window, OVER_THE_REPORT, "5", 30)
        wheel(window, OVER_THE_REPORT, "4", 10)
        check_no_opengl_threads(app, "with the report open")
        printed_report.press(window, "Return")
        printed_report.wait_for(window, printed_report.SIDEBAR_PADDING, printed_report.light_sidebar,
                                "the report did not close")
        for theme in [printed_report.dark_sidebar, printed_report.light_sidebar]:
            printed_report.press(window, *["shift+Tab"] * 6, "Return")
            printed_report.wait_for(window, printed_report.SIDEBAR_PADDING, theme, "the theme did not switch")
            printed_report.press(window, *["Tab"] * 6)
        equal(check_no_opengl_threads(app, "after the report and two switches of the theme"), first,
              "the web process after the busiest views (it ended and was replaced)")

        # The web process that takes the place of an ended one draws the same way.
        page_process.kill_the_web_process(app)
        check(x11.wait_until(lambda: page_process.sidebar_is_shaded(window)),
              "the page did not come back to its login prompt after its web process was killed")
        check_no_opengl_threads(app, "in the web process that took over")
    finally:
        if app is not None:
            app.stop()
        home.remove()


# ---------------------------------------------------------------- the looks

def rgb_at(pixels, width, point):
    x, y = int(point[0]), int(point[1])
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])


def shaded(rgb, layers):
    """The colour under `layers` shades of rgba(0, 0, 0, 0.6)."""
    return tuple(round(c * 0.4 ** layers) for c in rgb)


def near(a, b, by=2):
    return all(abs(x - y) <= by for x, y in zip(a, b))


def region(pixels, width, left, top, right, bottom):
    """The rows of the screenshot between the page's (left, top) and (right, bottom), as bytes."""
    return [pixels[(y * width + left) * 3:(y * width + right) * 3] for y in range(top, bottom)]


def looks_alike(rows, other):
    """True when two regions of the same size differ nowhere by more than the rounding of a colour
    drawn twice (a unit or two)."""
    return len(rows) == len(other) and all(
        len(a) == len(b) and (a == b or all(abs(x - y) <= 2 for x, y in zip(a, b))) for a, b in zip(rows, other))


class Page(everyday_use.Window):
    """The test-only build's window (as everyday use drives it), and settled screenshots of it."""

    def settled_screenshot(self):
        """A screenshot once the window has looked the same for half a second (the theme's colours
        change over 0.3 s, and a loaded machine may paint late)."""
        shots = []

        def same():
            shots.append((time.monotonic(), page_process.screenshot(self.id)))
            while len(shots) > 1 and shots[-1][1] != shots[0][1]:
                shots.pop(0)
            return shots[-1][1] if shots[-1][0] - shots[0][0] >= STILL else None
        shot = x11.wait_until(same, step=0.1)
        check(shot, "the window did not stop changing")
        return shot


# How long the window must look the same before it is looked at.
STILL = 0.5

# A point of the sidebar's padding, far from any edge or text (the page's (x, y) at 1280x800).
SIDEBAR_PADDING = (35, 600)


def expect_the_sidebar_shaded(page, theme, ground, times, under):
    """The sidebar's padding, in a settled screenshot, is `ground` shaded by 0.6 black `times` times."""
    width, _, pixels = page.settled_screenshot()
    seen = rgb_at(pixels, width, SIDEBAR_PADDING)
    check(near(seen, shaded(ground, times)),
          f"{theme}: under {under} the sidebar is {seen}, not {ground} shaded by 0.6 black {times} time(s) "
          f"{shaded(ground, times)}")


def sub_the_overlays_shade_what_lies_behind_them(page):
    for theme in ["light", "dark"]:
        page.js("applyTheme(arguments[0]); enterParentMode();", theme)
        page.wait("return currentMode === 'parent';", "parent mode")
        width, _, pixels = page.settled_screenshot()
        ground = rgb_at(pixels, width, SIDEBAR_PADDING)
        theirs = printed_report.light_sidebar if theme == "light" else printed_report.dark_sidebar
        check(theirs(ground), f"the sidebar is {ground} in the {theme} theme")
        page.js("showAlert('Shaded', 'The page lies behind me.');")
        page.wait("return isModalOpen();", "the themed modal")
        expect_the_sidebar_shaded(page, theme, ground, 1, "the themed modal")
        page.js("document.getElementById('modal-ok-btn').click();")
        page.wait("return !isModalOpen();", "the themed modal closed")
        # The report's shade, and the themed modal's above it.
        page.js("openDashboard();")
        page.wait("return document.getElementById('dashboard-modal').style.display === 'flex';", "the report")
        expect_the_sidebar_shaded(page, theme, ground, 1, "the report")
        page.js("showAlert('Shaded twice', 'The report lies behind me.');")
        page.wait("return isModalOpen();", "the themed modal over the report")
        expect_the_sidebar_shaded(page, theme, ground, 2, "the themed modal over the report")
        page.js("document.getElementById('modal-ok-btn').click(); closeDashboard();")
        page.wait("return !isModalOpen() && document.getElementById('dashboard-modal').style.display === 'none';",
                  "the overlays closed")
    page.js("applyTheme('light');")


CARDS_VIEW = "document.getElementById('cards-view')"


# The width of the strip at a scrolled pane's right edge where its scroll bar may show.
SCROLL_BAR = 16
ITEMS = "Array.from(document.querySelectorAll('#cards-container .card-item'))"


def rects(page, elements):
    return [[round(v) for v in r] for r in page.js(
        f"return {elements}.map((e) => {{ const r = e.getBoundingClientRect();"
        "return [r.left, r.top, r.right, r.bottom]; });")]


def sub_the_card_lists_header_stays_while_the_wheel_scrolls_the_cards(page):
    page.js("enterParentMode();")
    page.wait(f"return currentMode === 'parent' && {ITEMS}.length > 5 && {CARDS_VIEW}.scrollTop === 0;",
              "the card list at its top")
    header_element = "[document.querySelector('.cards-header')]"
    header, pane = rects(page, header_element)[0], rects(page, f"[{CARDS_VIEW}]")[0]
    check(rects(page, ITEMS)[-1][3] > pane[3] + 100, "the card list is not long enough to scroll")
    # The pointer over the list (where it may change what it hovers) before the first look.
    check(x11.activate(page.id), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", page.id, str(OVER_THE_CARDS[0]), str(OVER_THE_CARDS[1])],
                   capture_output=True)
    width, _, before = page.settled_screenshot()
    cards_before = rects(page, ITEMS)

    # One turn of the wheel.
    subprocess.run(["xdotool", "click", "5"], capture_output=True)
    page.wait(f"return {CARDS_VIEW}.scrollTop > 0;", "the wheel did not scroll the card list")
    everyday_use.wait_until_still(page, f"return {CARDS_VIEW}.scrollTop;")
    scrolled = page.js(f"return {CARDS_VIEW}.scrollTop;")
    width, _, after = page.settled_screenshot()
    equal(rects(page, header_element)[0], header, "the card list's header after the scroll")
    cards_after = rects(page, ITEMS)
    equal([r[1] for r in cards_after], [r[1] - round(scrolled) for r in cards_before],
          f"the cards' tops after a scroll of {scrolled} px")

    # The header shows as it did before the scroll, over the cards that went under it (but for
    # the list's scroll bar, which the engine draws over the right end of what it scrolls).
    left, top, right, bottom = header
    right -= SCROLL_BAR
    check(looks_alike(region(before, width, left, top, right, bottom), region(after, width, left, top, right, bottom)),
          f"the card list's header changed while the cards scrolled under it by {scrolled} px")
    # A card in sight below the header before and after the scroll shows as it did, higher by the
    # distance scrolled.
    seen = [(b, a) for b, a in zip(cards_before, cards_after) if a[1] >= bottom and b[3] <= pane[3]]
    check(seen, f"no card in sight below the header both before and after a scroll of {scrolled} px")
    for b, a in seen:
        check(looks_alike(region(before, width, b[0], b[1], b[2] - SCROLL_BAR, b[3]),
                          region(after, width, a[0], a[1], a[2] - SCROLL_BAR, a[3])),
              f"the card at {b} before the scroll does not show as it did at {a}, {scrolled} px higher")
    page.js(f"{CARDS_VIEW}.scrollTop = 0;")


def sub_the_web_process_has_no_opengl_threads(page):
    check_no_opengl_threads(page_process.Running(page.driver.program_pid), "in the test-only build")


SUBTESTS = [
    sub_the_overlays_shade_what_lies_behind_them,
    sub_the_card_lists_header_stays_while_the_wheel_scrolls_the_cards,
    sub_the_web_process_has_no_opengl_threads,
]


def test_the_page_looks_as_it_should_without_opengl(ctx):
    home = program.DataHome()
    try:
        seed_a_busy_student(ctx, home)
        with ProgramDriver(ctx["webdriver_app"], software_environment(ctx, home)) as driver:
            page = Page(driver)
            page_process.log_in(page.id)
            driver.set_window_size(1280, 800)
            page.wait("return innerWidth === 1280 && innerHeight === 800;", "the window at 1280x800")
            for sub in SUBTESTS:
                run_reported(ctx["report"], sub, page)
    finally:
        home.remove()


TESTS = [
    test_the_web_process_draws_without_opengl_threads_in_the_busiest_views,
    test_the_page_looks_as_it_should_without_opengl,
]
