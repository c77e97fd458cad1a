"""The progress report printed from the real program, as a parent prints it: real key presses
open the report and press "Print Progress Report", and the print dialog prints to a PDF file
("Print to File"), on the dialog's own paper or on another one picked on its "Page Setup" tab.
The report runs over several pages. In both themes every sheet shows the report on white paper,
with none of the page's background around it, and on every page of every paper the ink keeps
1.5 cm from each edge.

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

# The answers of the report: enough for several pages.
ATTEMPTS = 40
MIN_PAGES = 3

# The white border of every printed page, on each side, measured at this resolution to a pixel.
MARGIN_MM = 15.0
EDGE_DPI = 100
PIXEL_MM = 25.4 / EDGE_DPI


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


# In the print dialog, from its list of printers: Shift+Tab to its tabs, Right to "Page Setup",
# four Tabs to "Paper size" (past "Pages per side", "Only print" and "Scale"), ten Downs to the
# tenth paper after the dialog's own in GTK's list (A5 after A4), four Shift+Tabs back to the
# tabs, Left to "General" and Tab into the list of printers again.
ANOTHER_PAPER = ["shift+Tab", "Right", *["Tab"] * 4, *["Down"] * 10, *["shift+Tab"] * 4, "Left", "Tab"]


def print_the_open_report(window, folder, name, dialog_keys=()):
    """With the report open and the focus on its close button, presses "Print Progress Report"
    and prints to a file through the dialog, after pressing `dialog_keys` there; returns the
    file's path."""
    press(window, "Tab", "Tab", "Return")
    dialog = x11.find_window("Print")
    check(dialog, "no print dialog opened from \"Print Progress Report\"")
    # The dialog's one printer, "Print to File", into the working folder's output.pdf.
    check(x11.activate(dialog), "the print dialog did not become active")
    x11.key(dialog, "Down")
    if dialog_keys:
        x11.key(dialog, *dialog_keys)
    check(x11.press_until_gone(dialog, "Return"), "the print dialog did not close on Return")
    output = os.path.join(folder, "output.pdf")
    check(x11.wait_until(lambda: pdf_pages(output)), "the print dialog wrote no PDF file")
    kept = os.path.join(folder, name)
    os.rename(output, kept)
    return kept


def rendered_pages(path, dpi, gray=False):
    """Each page of the PDF file as pdftoppm draws it at `dpi`: (width, height, bytes), three bytes
    (RGB) a pixel, or one (grey) with `gray`."""
    folder = tempfile.mkdtemp(prefix="lq-pages-")
    try:
        done = subprocess.run(["pdftoppm", *(["-gray"] if gray else []), "-r", str(dpi), path,
                               os.path.join(folder, "page")], capture_output=True, text=True)
        check(done.returncode == 0, f"pdftoppm failed: {done.stderr.strip()}")
        pages = []
        for name in sorted(os.listdir(folder), key=lambda n: int(re.search(r"(\d+)\.p[gp]m$", n).group(1))):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            header = re.match(rb"P[56]\s+(\d+)\s+(\d+)\s+255\s", data)
            pages.append((int(header.group(1)), int(header.group(2)), data[header.end():]))
        return pages
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def sheets(path):
    """Each page of the PDF file as (width, height, RGB bytes)."""
    return rendered_pages(path, DPI)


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


def paper_size(path):
    """The first page's size in points (width, height), as pdfinfo reads it."""
    done = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    found = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", done.stdout, re.MULTILINE)
    check(found, f"pdfinfo gives no page size for {path}: {done.stdout!r}")
    return float(found.group(1)), float(found.group(2))


def white_borders(path):
    """Each page's white border in mm, as (top, bottom, left, right): from each edge of the sheet,
    as pdftoppm draws it in grey, to its first row or column that is not white."""
    borders = []
    for width, height, pixels in rendered_pages(path, EDGE_DPI, gray=True):
        rows = [y for y in range(height) if min(pixels[y * width:(y + 1) * width]) < WHITE]
        columns = [x for x in range(width) if min(pixels[x::width]) < WHITE]
        check(rows, f"page {len(borders) + 1} of {path} is blank")
        borders.append(tuple(round(n * PIXEL_MM, 2) for n in
                             (rows[0], height - 1 - rows[-1], columns[0], width - 1 - columns[-1])))
    return borders


def check_the_margins(path, what):
    """Every page keeps its ink 1.5 cm from each edge (to a pixel), and each page after the first,
    where the report goes on at the top of the sheet, begins it there."""
    borders = white_borders(path)
    check(len(borders) >= MIN_PAGES, f"{what}: {len(borders)} pages, not a report of {MIN_PAGES} or more")
    for number, border in enumerate(borders, 1):
        narrow = [f"{side} {mm} mm" for side, mm in zip(["top", "bottom", "left", "right"], border)
                  if mm < MARGIN_MM - PIXEL_MM]
        if narrow:
            raise Failure(f"{what}: page {number} of {len(borders)} has less than {MARGIN_MM} mm of white "
                          f"on a side ({', '.join(narrow)}); its borders are {border}")
        if number > 1:
            check(border[0] <= MARGIN_MM + 1, f"{what}: page {number} begins its ink {border[0]} mm below its "
                                               f"top edge, not at the {MARGIN_MM} mm margin")
    return borders


def check_the_sheets(path, theme):
    pages = sheets(path)
    check(len(pages) >= MIN_PAGES, f"the {theme} print has {len(pages)} pages, not {MIN_PAGES} or more")
    for number, (width, height, pixels) in enumerate(pages, 1):
        stray = not_white_in_band(width, height, pixels)
        if stray:
            raise Failure(f"the {theme} print's page {number} is not white around the report: "
                          f"{len(stray)} pixels of its outer band, such as {stray[0]}")
    check(dark_pixels(*pages[0]) > 200, f"the {theme} print's first page does not show the report")


def start_on_the_open_report(ctx, home):
    """A student with a report of ATTEMPTS answers; the program started in a print folder of its
    own, the PIN typed into its login prompt (parent mode, in the light theme) and the report
    opened with real keys, with the focus on its close button. Returns (program, window, folder)."""
    page_process.set_the_pin(ctx, home)
    host = bridge_tests.CommandHost(os.path.join(ctx["build"], "native", "command-host"), home.database)
    student = host.reply("add_student", {"name": "Ann"})["id"]
    subject = host.reply("add_subject", {"name": "Maths"})["id"]
    host.reply("create_card", {"studentId": student, "subjectId": subject, "question": "Two and two?",
                               "answer": "Four"})
    card = host.reply("get_cards", {"studentId": student})[0]["id"]
    for number in range(ATTEMPTS):
        host.reply("save_attempt", {"studentId": student, "cardId": card, "isCorrect": number % 3 != 1})
    host.close()

    folder = tempfile.mkdtemp(prefix="lq-print-", dir=home.path)
    env = home.env(ctx["env"])
    env["XDG_CONFIG_HOME"] = folder
    app = program.Program(ctx["app"], env, cwd=folder)
    window = x11.find_window(TITLE, alive=app.alive)
    check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
    page_process.type_into_the_next_field(window, page_process.PIN)
    x11.key(window, "Return")
    wait_for(window, ADD_STUDENT, button_colour, "parent mode did not open")

    # From the page's start, the tenth stop is "View Progress Report" (the picker, the mode and
    # theme buttons, the help icon of "Student Info", five buttons): the report opens with the
    # focus on its close button.
    press(window, *["Tab"] * 10, "Return")
    wait_for(window, SIDEBAR_PADDING, REPORT_OPEN["light"], "the report did not open")
    return app, window, folder


def test_the_printed_report_lies_on_white_paper_in_both_themes(ctx):
    home = program.DataHome()
    app = None
    try:
        app, window, folder = start_on_the_open_report(ctx, home)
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


def test_every_printed_page_keeps_its_margins_on_the_dialogs_paper_and_on_another(ctx):
    home = program.DataHome()
    app = None
    try:
        app, window, folder = start_on_the_open_report(ctx, home)
        own = print_the_open_report(window, folder, "own-paper.pdf")
        # "Print Progress Report" again (the focus went back to it), once the report has the focus
        # again: a paper picked on the dialog's "Page Setup" tab.
        press(window, "shift+Tab", "shift+Tab")
        another = print_the_open_report(window, folder, "another-paper.pdf", ANOTHER_PAPER)

        own_size, another_size = paper_size(own), paper_size(another)
        check(abs(own_size[0] - another_size[0]) > 10 or abs(own_size[1] - another_size[1]) > 10,
              f"the paper picked in the dialog was not used: both prints are {own_size} points")
        check_the_margins(own, f"the print on the dialog's paper ({own_size} points)")
        check_the_margins(another, f"the print on the paper picked in the dialog ({another_size} points)")
    finally:
        if app is not None:
            app.stop()
        home.remove()


TESTS = [
    test_the_printed_report_lies_on_white_paper_in_both_themes,
    test_every_printed_page_keeps_its_margins_on_the_dialogs_paper_and_on_another,
]
