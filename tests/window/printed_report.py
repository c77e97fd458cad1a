"""The progress report printed from the real program, as a parent prints it: real key presses
open the report and press "Print Progress Report", and the print dialog prints to a PDF file
("Print to File"). In both themes the sheet shows the report on white paper, with none of the
page's background around it.

The real program, not the WebDriver build: a window driven by automation never opens the print
dialog. The dialog's file lies in the program's working folder (no documents folder is set up),
which the test gives it. Registered in run_tests.py's TESTS; each test takes the shared context
`ctx`.
"""
import os
import re
import shutil
import subprocess
import tempfile

import bridge_tests
import page_process
import program
import x11
from checks import Failure, check

TITLE = "Larkhollow Lesson Quizzender"

# Points of the maximized window and their colours in parent mode: the sidebar's left padding
# (never under its text) is white in the light theme and dark grey in the dark one, and darker
# under the shade of the open report; "Add Student" is drawn in the light theme's button colour.
SIDEBAR_PADDING = (35, 600)
ADD_STUDENT = (45, 124)


def light_sidebar(rgb):
    return min(rgb) > 230


def dark_sidebar(rgb):
    return 30 < max(rgb) < 75


REPORT_OPEN = {"light": lambda rgb: max(rgb) < 180, "dark": lambda rgb: max(rgb) < 30}


def button_colour(rgb):
    return rgb[2] > 200 and rgb[0] < 100


def pixel(window, point):
    """The (r, g, b) colour of the window's point now, or None."""
    x, y = point
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                         capture_output=True).stdout
    return tuple(out) if len(out) == 3 else None


def wait_for(window, point, test, what):
    """Waits until the colour of the window's point passes `test`."""
    def seen():
        rgb = pixel(window, point)
        return rgb is not None and test(rgb)
    check(x11.wait_until(seen, step=0.05), what)


# The sheet as pdftoppm draws it: its outer band this wide (1 cm, inside the 1.5 cm margins) is
# white on every page, and the first page holds the report's dark text.
DPI = 30
BAND = round(DPI / 2.54)
WHITE = 250


def press(window, *keys):
    for key in keys:
        x11.key(window, key)


def pdf_pages(path):
    """The page count of a complete PDF file, or None while it is not one."""
    if not os.path.exists(path):
        return None
    done = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    found = re.search(r"^Pages:\s+(\d+)", done.stdout, re.MULTILINE)
    return int(found.group(1)) if done.returncode == 0 and found else None


def print_the_open_report(window, folder, name):
    """With the report open and the focus on its close button, presses "Print Progress Report"
    and prints to a file through the dialog; returns the file's path."""
    press(window, "Tab", "Tab", "Return")
    dialog = x11.find_window("Print")
    check(dialog, "no print dialog opened from \"Print Progress Report\"")
    # The dialog's one printer, "Print to File", into the working folder's output.pdf.
    check(x11.activate(dialog), "the print dialog did not become active")
    x11.key(dialog, "Down")
    check(x11.press_until_gone(dialog, "Return"), "the print dialog did not close on Return")
    output = os.path.join(folder, "output.pdf")
    check(x11.wait_until(lambda: pdf_pages(output)), "the print dialog wrote no PDF file")
    kept = os.path.join(folder, name)
    os.rename(output, kept)
    return kept


def sheets(path):
    """Each page of the PDF file as (width, height, RGB bytes)."""
    folder = tempfile.mkdtemp(prefix="lq-sheets-")
    try:
        done = subprocess.run(["pdftoppm", "-r", str(DPI), path, os.path.join(folder, "page")],
                              capture_output=True, text=True)
        check(done.returncode == 0, f"pdftoppm failed: {done.stderr.strip()}")
        pages = []
        for name in sorted(os.listdir(folder), key=lambda n: int(re.search(r"(\d+)\.ppm$", n).group(1))):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
            pages.append((int(header.group(1)), int(header.group(2)), data[header.end():]))
        return pages
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def not_white_in_band(width, height, pixels):
    """The pixels of the sheet's outer band that are not white, as (x, y, colour)."""
    found = []
    for y in range(height):
        for x in range(width):
            if BAND <= x < width - BAND and BAND <= y < height - BAND:
                continue
            r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
            if min(r, g, b) < WHITE:
                found.append((x, y, (r, g, b)))
    return found


def dark_pixels(width, height, pixels):
    return sum(1 for i in range(0, len(pixels), 3) if max(pixels[i:i + 3]) < 100)


def check_the_sheets(path, theme):
    pages = sheets(path)
    check(pages, f"the {theme} print has no page")
    for number, (width, height, pixels) in enumerate(pages, 1):
        stray = not_white_in_band(width, height, pixels)
        if stray:
            raise Failure(f"the {theme} print's page {number} is not white around the report: "
                          f"{len(stray)} pixels of its outer band, such as {stray[0]}")
    check(dark_pixels(*pages[0]) > 200, f"the {theme} print's first page does not show the report")


def test_the_printed_report_lies_on_white_paper_in_both_themes(ctx):
    home = program.DataHome()
    app = None
    try:
        page_process.set_the_pin(ctx, home)
        host = bridge_tests.CommandHost(os.path.join(ctx["build"], "native", "command-host"), home.database)
        student = host.reply("add_student", {"name": "Ann"})["id"]
        subject = host.reply("add_subject", {"name": "Maths"})["id"]
        host.reply("create_card", {"studentId": student, "subjectId": subject, "question": "Two and two?",
                                   "answer": "Four"})
        card = host.reply("get_cards", {"studentId": student})[0]["id"]
        for correct in [True, False, True]:
            host.reply("save_attempt", {"studentId": student, "cardId": card, "isCorrect": correct})
        host.close()

        folder = tempfile.mkdtemp(prefix="lq-print-", dir=home.path)
        env = home.env(ctx["env"])
        env["XDG_CONFIG_HOME"] = folder
        app = program.Program(ctx["app"], env, cwd=folder)
        window = x11.find_window(TITLE, alive=app.alive)
        check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")

        # The PIN typed into the login prompt: parent mode, in the light theme.
        page_process.type_into_the_next_field(window, page_process.PIN)
        x11.key(window, "Return")
        wait_for(window, ADD_STUDENT, button_colour, "parent mode did not open")

        # From the page's start, the tenth stop is "View Progress Report" (the picker, the mode and
        # theme buttons, the help icon of "Student Info", five buttons): the report opens with the
        # focus on its close button.
        press(window, *["Tab"] * 10, "Return")
        wait_for(window, SIDEBAR_PADDING, REPORT_OPEN["light"], "the report did not open")
        light = print_the_open_report(window, folder, "light.pdf")

        # The report closed (its close button gives the focus back to "View Progress Report"), the
        # theme button seven stops before that, and the report opened again in the dark theme.
        press(window, "shift+Tab", "shift+Tab", "Return")
        wait_for(window, SIDEBAR_PADDING, light_sidebar, "the report did not close")
        press(window, *["shift+Tab"] * 7, "Return")
        wait_for(window, SIDEBAR_PADDING, dark_sidebar, "the theme button did not switch to the dark theme")
        press(window, *["Tab"] * 7, "Return")
        wait_for(window, SIDEBAR_PADDING, REPORT_OPEN["dark"], "the report did not open in the dark theme")
        dark = print_the_open_report(window, folder, "dark.pdf")

        check_the_sheets(light, "light")
        check_the_sheets(dark, "dark")
    finally:
        if app is not None:
            app.stop()
        home.remove()


TESTS = [test_the_printed_report_lies_on_white_paper_in_both_themes]
