"""The window as a family uses it, with real key presses (and wheel turns and clicks) through the
X server: a long student name never pushes the header's controls off the screen, Tab and
Shift+Tab stay inside the themed modal and the progress report, the focus they move shows also
after a click (its pixels change by 3:1 or more, in both themes), so does a focus that the page
moves after any key, the student's subjects are chosen from the keyboard, the editor opens at its
top, the focus follows each action, a small parent window keeps its header and the card list's
header whole under it, the next study card takes the focus, a study card is reached in a small
student window, assistive technology finds the overlays' and the controls' names (axe-core), the
wheel over an overlay leaves the page behind it, the dark theme's drop-down lists open dark, the
window has its icon at every size, and the last deletions leave the focus on the lists' buttons.

Runs in the test-only WebDriver build, which reads the page's state; every key, wheel turn and
click that a check is about goes through the X server (xdotool) into the active window.
Registered in run_tests.py's TESTS; each test takes the shared context `ctx`.
"""
import json
import os
import re
import subprocess

from selenium.common.exceptions import WebDriverException

import focus_pixels
import page_process
import program
import x11
from checks import Failure, check, equal, run_reported
from program_driver import ProgramDriver

TITLE = "Larkhollow Lesson Quizzender"
LONG_NAME = "Maximilian Bartholomew Alexander Fitzgerald-Worthington the Third of Larkhollow Hall"
LONG_SUBJECT = "The history of the Larkhollow valley, its rivers, mills and bridges, from the first farms on"

# The second student's cards; the first choice of each choice card is the right one.
STUDY_CARDS = [
    {"question": "Is ice cold?", "choices": ["*True", "False"]},
    {"question": "Pick the even one", "choices": ["*Two", "Three", "Five"]},
    {"question": "Capital of France?", "answer": "Paris"},
]


class Window:
    """The program's window in a WebDriver session: its page's state, and real input."""

    def __init__(self, driver):
        self.driver = driver
        self.id = x11.find_window(TITLE)
        check(self.id, f"no window titled {TITLE!r}")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, script, what):
        try:
            return self.driver.wait_for(script)
        except Exception as error:  # noqa: BLE001 - a timeout says what did not come
            raise Failure(f"{what} ({type(error).__name__})") from None

    def key(self, *keys):
        x11.key(self.id, *keys)

    def active(self):
        return self.js("const a = document.activeElement; return a ? (a.id || a.className || a.tagName) : null;")

    def size(self, width, height):
        self.driver.set_window_size(width, height)
        self.wait(f"return innerWidth === {width} && innerHeight === {height};", f"the window at {width}x{height}")

    def screen_point(self, x, y):
        """Where the page's point (x, y) lies on the screen."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.id], capture_output=True,
                             text=True).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]) + int(x), int(values["Y"]) + int(y)


def setup(window):
    """A PIN, two students (the first with a very long name), two published subjects (one with a
    very long name) with a card each for the first student, a multiple-choice card among them,
    and forty attempts; three cards of Maths for the second student (true/false, multiple choice,
    typed answer); the page left in student mode through the login prompt, cancelled with a real
    Escape. The window keeps the students' and the subjects' ids."""
    d = window.driver
    d.invoke("setup_pin", {"pin": "2468", "q1": "Pet?", "a1": "Rex", "q2": "Town?", "a2": "Ely"})
    student = d.invoke("add_student", {"name": LONG_NAME})["ok"]["id"]
    second = d.invoke("add_student", {"name": "Ann"})["ok"]["id"]
    subjects = []
    for name in ["Maths", LONG_SUBJECT]:
        subject = d.invoke("add_subject", {"name": name})["ok"]["id"]
        d.invoke("toggle_subject_publish", {"subjectId": subject, "isPublished": True})
        subjects.append(subject)
    d.invoke("create_card", {"studentId": student, "subjectId": subjects[0], "question": "Pick one",
                             "choices": ["*Four", "Five", "Six"]})
    d.invoke("create_card", {"studentId": student, "subjectId": subjects[1], "question": "River?",
                             "answer": "Lark"})
    for card in STUDY_CARDS:
        d.invoke("create_card", {"studentId": second, "subjectId": subjects[0], **card})
    window.student, window.second, window.subjects = student, second, subjects
    card = d.invoke("get_cards", {"studentId": student})["ok"][0]["id"]
    for i in range(40):
        d.invoke("save_attempt", {"studentId": student, "cardId": card, "isCorrect": i % 3 == 0})
    # Reload the page so that it starts on the stored data, at its login prompt.
    reload_page(window)
    window.wait("const t = document.getElementById('modal-title');"
                "return t && t.textContent === 'Drillwise' && document.activeElement.id === 'modal-input';",
                "the login prompt")
    window.key("Escape")
    window.wait("return document.getElementById('custom-modal').style.display === 'none' &&"
                "currentMode === 'student' && document.getElementById('student-select').options.length === 3;",
                "student mode")
    # The student with the long name, chosen in the picker as a user would.
    window.js("const s = document.getElementById('student-select'); s.value = arguments[0];"
              "s.dispatchEvent(new Event('change'));", student)
    window.wait(f"return currentStudentId === {student!r};", "the long-named student chosen")
    return student


def reload_page(window):
    """Loads the page again and waits until the new one runs. While the old page goes, a script
    sent to it may find no frame to run in: such a look counts as "not yet"."""
    window.js("window.__oldPage = true; location.reload();")

    def new_page():
        try:
            return window.js("return !window.__oldPage && typeof currentMode === 'string';")
        except WebDriverException:
            return False
    check(x11.wait_until(new_page), "the page did not load again")


def enter_parent_mode(window):
    window.js("enterParentMode();")
    window.wait("return currentMode === 'parent' && document.getElementById('student-select').options.length > 1;",
                "parent mode")


def enter_student_mode(window):
    window.js("enterStudentMode();")
    window.wait("return currentMode === 'student' &&"
                "document.querySelectorAll('#student-subject-list .is-selectable').length === 2;",
                "student mode with its two subjects")


def focus(window, element_id):
    window.js(f"document.getElementById('{element_id}').focus();")
    window.wait(f"return document.activeElement.id === '{element_id}';", f"the focus on {element_id}")


def press_and_expect(window, key, expected, where):
    """Presses `key` and waits until the focus is on `expected` (an id)."""
    window.key(key)
    window.wait(f"return document.activeElement && document.activeElement.id === '{expected}';",
                f"{key} from inside {where} should reach {expected}, the focus is on {window.active()!r}")


def click(window, x, y):
    """A real click at the page's point (x, y)."""
    check(x11.activate(window.id), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window.id, str(int(x)), str(int(y))])
    subprocess.run(["xdotool", "click", "1"])


def click_element(window, script, what):
    """A real click on the middle of the element that `script` returns, once nothing scrolls."""
    wait_until_still(window, SCROLLS)
    box = window.js("const e = (() => {" + script + "})(); if (!e) return null;"
                    "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];")
    check(box, f"no {what} to click")
    click(window, *box)


# How far the page and the card area's views are scrolled.
SCROLLS = "return [scrollY].concat(['card-editor-view', 'cards-view', 'student-sidebar']" \
          ".map((id) => document.getElementById(id).scrollTop));"


def wait_until_still(window, script):
    """Waits until what `script` reads stays the same between two looks (a turn of the wheel
    scrolls smoothly, for a while)."""
    last = [None]

    def still():
        now = window.js(script)
        same, last[0] = now == last[0], now
        return same
    x11.wait_until(still)


def wheel_until(window, point, script, what, button="5"):
    """Turns the wheel with the pointer at the page's `point` until `script` is true once the
    scrolling has stopped."""
    check(x11.activate(window.id), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window.id, str(int(point[0])), str(int(point[1]))])
    for _ in range(40):
        wait_until_still(window, SCROLLS)
        if window.js(script):
            return
        before = window.js(SCROLLS)
        subprocess.run(["xdotool", "click", "--repeat", "3", "--delay", "20", button])
        x11.wait_until(lambda: window.js(SCROLLS) != before, timeout=5)
    raise Failure(f"the wheel never brought {what}")


# ---------------------------------------------------------------- the header and drop-downs

OFF_SCREEN = """
  const out = [];
  for (const id of arguments[0]) {
    const e = document.getElementById(id);
    const r = e.getBoundingClientRect();
    if (r.width === 0) { out.push(id + ' is not shown'); continue; }
    if (r.left < 0 || r.right > innerWidth + 0.5) out.push(`${id} spans ${r.left}..${r.right} of ${innerWidth}`);
    if (e.tagName === 'BUTTON') {
      const range = document.createRange();
      range.selectNodeContents(e);
      const lines = new Set(Array.from(range.getClientRects()).map((q) => Math.round(q.top)));
      if (lines.size > 1 || e.scrollWidth > e.clientWidth) out.push(`${id} does not show "${e.textContent}" whole`);
    }
  }
  const page = document.scrollingElement;
  if (page.scrollWidth > innerWidth) out.push(`the page is ${page.scrollWidth} wide in ${innerWidth}`);
  return out;"""

HEADER = ["student-select", "mode-toggle-btn", "theme-toggle-btn"]


def sub_a_long_name_leaves_every_header_control_on_the_screen(window):
    for mode in ["student", "parent"]:
        (enter_parent_mode if mode == "parent" else enter_student_mode)(window)
        for width, height in [(1024, 768), (901, 700), (900, 700), (700, 700)]:
            window.size(width, height)
            problems = window.js(OFF_SCREEN, HEADER)
            equal(problems, [], f"the header in {mode} mode at {width}x{height}")
            picker = window.js("const s = document.getElementById('student-select');"
                               "return [s.options[s.selectedIndex].textContent, s.getBoundingClientRect().width,"
                               "parseFloat(getComputedStyle(document.documentElement).fontSize)];")
            equal(picker[0], LONG_NAME, "the picker's chosen entry")
            check(picker[1] <= 22 * picker[2] + 1, f"the picker is {picker[1]} px wide")
    # Real Tab presses through the header and the page never scroll it sideways.
    window.size(700, 700)
    focus(window, "student-select")
    for _ in range(8):
        window.key("Tab")
        equal(window.js("return [scrollX, document.scrollingElement.scrollLeft, document.body.scrollLeft];"),
              [0, 0, 0], f"the page's sideways scroll with the focus on {window.active()!r}")


def sub_the_editors_drop_downs_stay_inside_a_narrow_window(window):
    enter_parent_mode(window)
    window.size(700, 700)
    window.js("showCardEditor();")
    window.wait("return Array.from(document.getElementById('card-subject-select').options)"
                ".some((o) => o.textContent === arguments[0]);".replace("arguments[0]", repr(LONG_SUBJECT)),
                "the editor's subject list")
    window.js("document.getElementById('card-subject-select').value ="
              "Array.from(document.getElementById('card-subject-select').options)"
              f".find((o) => o.textContent === {LONG_SUBJECT!r}).value;")
    problems = window.js(OFF_SCREEN + "", ["card-subject-select", "card-type-select", "parent-subject-filter"])
    equal(problems, [], "the editor's and the parent bar's drop-downs at 700x700")
    inside = window.js("const e = document.getElementById('card-editor-view').getBoundingClientRect();"
                       "const s = document.getElementById('card-subject-select').getBoundingClientRect();"
                       "return s.right <= e.right + 0.5;")
    check(inside, "the subject drop-down runs past the editor's right edge")
    window.js("cancelEdit();")


# ---------------------------------------------------------------- focus inside the overlays

def sub_shift_tab_stays_inside_the_themed_modal(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    window.wait("return document.querySelector('#cards-container .btn-danger') !== null;", "the card list")
    # The card list's Delete, with real keys: its confirmation opens, focused on OK.
    window.js("document.querySelector('#cards-container .btn-danger').focus();")
    window.key("Return")
    window.wait("return document.getElementById('modal-title').textContent === 'Delete Card' &&"
                "document.activeElement.id === 'modal-ok-btn';", "the Delete Card confirmation")
    for key, expected in [("shift+Tab", "modal-cancel-btn"), ("shift+Tab", "modal-ok-btn"),
                          ("shift+Tab", "modal-cancel-btn"), ("Tab", "modal-ok-btn"), ("Tab", "modal-cancel-btn"),
                          ("shift+Tab", "modal-ok-btn")]:
        press_and_expect(window, key, expected, "the Delete Card confirmation")
    window.key("Escape")  # Cancel: nothing is deleted
    window.wait("return document.getElementById('custom-modal').style.display === 'none';", "the confirmation closed")
    equal(window.js("return document.querySelectorAll('#cards-container .card-item').length;"), 2,
          "cards after cancelling the deletion")

    # Student mode: the "Please select an answer." alert over a multiple-choice card.
    enter_student_mode(window)
    picked = window.js("return document.getElementById('student-select').value;")
    window.js("filterCardsBySubject(document.querySelector('#student-subject-list .is-selectable').dataset.subjectId);")
    window.wait("return document.getElementById('start-study-btn').offsetParent !== null;", "the start button")
    window.js("startStudySession();")
    window.wait("return document.querySelectorAll('#study-choices-area .choice-btn').length === 3;", "the study card")
    focus(window, "check-answer-btn")
    window.key("Return")
    window.wait("return document.getElementById('modal-message').textContent === 'Please select an answer.' &&"
                "document.activeElement.id === 'modal-ok-btn';", "the alert")
    for _ in range(3):
        press_and_expect(window, "shift+Tab", "modal-ok-btn", "the alert")
    window.key("Down")
    press_and_expect(window, "Tab", "modal-ok-btn", "the alert")
    equal(window.js("return document.getElementById('student-select').value;"), picked,
          "the student under the open alert")
    window.key("Return")
    window.wait("return document.getElementById('custom-modal').style.display === 'none';", "the alert closed")
    window.js("stopStudySession();")


REPORT_STOPS = ["close-dashboard-btn", "dashboard-subject-filter", "print-dashboard-btn", "clear-stats-btn",
                "filter-incorrect-toggle"]


def sub_the_progress_report_takes_and_keeps_the_focus(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    focus(window, "open-dashboard-btn")
    window.key("Return")
    window.wait("return document.getElementById('dashboard-modal').style.display === 'flex' &&"
                "document.activeElement.id === 'close-dashboard-btn';", "the report, with the focus on its ×")
    for step in range(1, 8):
        press_and_expect(window, "Tab", REPORT_STOPS[step % len(REPORT_STOPS)], "the report")
    for step in range(6, -4, -1):
        press_and_expect(window, "shift+Tab", REPORT_STOPS[step % len(REPORT_STOPS)], "the report")
    # Escape leaves it open and the focus in it.
    last = REPORT_STOPS[-3 % len(REPORT_STOPS)]
    window.key("Escape")
    equal(window.js("return [document.getElementById('dashboard-modal').style.display,"
                    "document.activeElement.id];"), ["flex", last], "the report after Escape")
    focus(window, "close-dashboard-btn")
    window.key("Return")
    window.wait("return document.getElementById('dashboard-modal').style.display === 'none' &&"
                "document.activeElement.id === 'open-dashboard-btn';",
                "the focus back on View Progress Report once the report closed")


def by_id(element_id):
    """The script that finds the element of `element_id`."""
    return f"return document.getElementById({element_id!r});"


RECT = "const e = (() => {%s})(); const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];"


def region(shot, rect):
    """The rows of `shot` (width, height, RGB bytes) that hold `rect` with the margin round it."""
    width, height, pixels = shot
    top = max(0, int(rect[1]) - focus_pixels.MARGIN)
    bottom = min(height, int(rect[3]) + focus_pixels.MARGIN + 1)
    return pixels[top * width * 3:bottom * width * 3]


def settled_shot(window, rect):
    """A screenshot taken once the pixels round `rect` have stopped changing (a control's colours
    change over a moment); None when they never do."""
    last = [None]

    def settled():
        shot = page_process.screenshot(window.id)
        rows = region(shot, rect)
        same, last[0] = rows == last[0], rows
        return shot if same else None
    return x11.wait_until(settled, step=0.05)


# Calls back once the page has drawn two more frames.
NEXT_FRAMES = "const done = arguments[arguments.length - 1];" \
              "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)));"


def is_seen(change):
    """A change of focus that WCAG 2.2 counts as seen: pixels that change by 3:1 or more, over an
    area of at least twice the control's perimeter (a line 2px wide all round it)."""
    return change[0] >= 2 and change[1] >= 3


def focus_change(window, script):
    """How the focus on the element that `script` finds (it has the focus, the pointer is away
    from it) changes its pixels: [the pixels changed by 3:1 or more, in perimeters; the change
    that twice its perimeter in pixels reach], as soon as it is seen or, when it never is, at the
    deadline. The focus is taken off it by script, the window looked at without it, and the
    focus given back."""
    rect = window.js(RECT % script)
    window.js("(() => {" + script + "})().blur();")
    window.driver.run_async(NEXT_FRAMES)
    unfocused = settled_shot(window, rect)
    check(unfocused, "the window never stood still")
    window.js("(() => {" + script + "})().focus();")
    change = [0, 1]

    def seen():
        ratios = focus_pixels.changes(unfocused, page_process.screenshot(window.id), rect)
        change[:] = [round(focus_pixels.share_changed(ratios, rect), 2), round(focus_pixels.ratio_over(ratios, rect), 2)]
        return is_seen(change)
    x11.wait_until(seen, step=0.05)
    return change


def check_focus_seen(window, script, what):
    """The focus on the element that `script` finds is seen (is_seen)."""
    change = focus_change(window, script)
    check(is_seen(change), f"the focus on {what} is not seen: {change}")
    return change


def tab_and_see(window, key, expected, where):
    """Presses `key`: the focus goes to `expected`, and it is seen."""
    press_and_expect(window, key, expected, where)
    check_focus_seen(window, by_id(expected), f"{expected} after {key} in {where}")


def move_the_pointer_away(window):
    """The pointer to the window's bottom right corner, over no control."""
    check(x11.activate(window.id), "the window did not become active")
    size = window.js("return [innerWidth, innerHeight];")
    subprocess.run(["xdotool", "mousemove", "--window", window.id, str(size[0] - 2), str(size[1] - 2)])


def set_theme(window, theme):
    window.js("applyTheme(arguments[0]);", theme)
    window.wait(f"return document.body.classList.contains('dark-mode') === {str(theme == 'dark').lower()};",
                f"the {theme} theme")


def sub_the_focus_that_tab_moves_shows_after_a_click(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    # A drop-down opened and closed with the pointer keeps its look: no focus is shown on it.
    pid = window.driver.program_pid
    before = set(x11.windows_of(pid))
    click_element(window, by_id("parent-subject-filter"), "the card filter")
    check(x11.wait_until(lambda: [w for w in x11.windows_of(pid) if w not in before]), "no list opened from the filter")
    click(window, 20, 780)
    check(x11.wait_until(lambda: not [w for w in x11.windows_of(pid) if w not in before]), "the filter's list stayed open")
    equal(window.js("const e = document.getElementById('parent-subject-filter');"
                    "return [document.activeElement === e, getComputedStyle(e).borderTopWidth];"),
          [True, "1px"], "the card filter after a pick with the pointer")
    for theme in ["light", "dark"]:
        set_theme(window, theme)
        where = f"the Add Student prompt opened with a click ({theme})"
        # The "Add Student" prompt opened with a click.
        click_element(window, "return document.getElementById('add-student-btn');", "Add Student")
        window.wait("return document.getElementById('modal-title').textContent === 'Add Student' &&"
                    "document.activeElement.id === 'modal-input';", "the Add Student prompt, its field focused")
        move_the_pointer_away(window)
        for key, expected in [("Tab", "modal-cancel-btn"), ("Tab", "modal-ok-btn"), ("shift+Tab", "modal-cancel-btn"),
                              ("shift+Tab", "modal-input")]:
            tab_and_see(window, key, expected, where)
        window.key("Escape")
        window.wait("return !isModalOpen();", "the prompt closed")
        # The progress report opened with a click: its drop-down, buttons and check box.
        click_element(window, "return document.getElementById('open-dashboard-btn');", "View Progress Report")
        window.wait("return document.getElementById('dashboard-modal').style.display === 'flex' &&"
                    "document.activeElement.id === 'close-dashboard-btn';", "the report, with the focus on its ×")
        move_the_pointer_away(window)
        where = f"the report opened with a click ({theme})"
        for step in range(1, len(REPORT_STOPS)):
            tab_and_see(window, "Tab", REPORT_STOPS[step], where)
        tab_and_see(window, "shift+Tab", REPORT_STOPS[-2], where)
        window.js("closeDashboard();")
        # The header's student picker, after a click on the header's title.
        click_element(window, "return document.querySelector('#top-nav h1');", "the title")
        move_the_pointer_away(window)
        focus(window, "mode-toggle-btn")
        tab_and_see(window, "shift+Tab", "student-select", f"the header ({theme})")
    set_theme(window, "light")


def sub_a_focus_that_the_page_moves_after_a_key_shows(window):
    """The student answers with the pointer and goes on with Return, or types an answer: the
    focus that the page moves to the next button, and then into the next card, is seen, in both
    themes. A modifier pressed alone is no use of the keyboard."""
    enter_student_mode(window)
    window.size(1280, 800)
    choose_student(window, window.second)
    marked = "return document.documentElement.classList.contains('keyboard-focus');"
    for theme in ["light", "dark"]:
        set_theme(window, theme)
        start_a_pass_over(window, window.subjects[0])
        for number in range(1, len(STUDY_CARDS) + 1):
            question = window.wait(FOCUS_IN_CARD, f"the focus in card {number}, it is on {window.active()!r}")
            card = next(card for card in STUDY_CARDS if card["question"] == question)
            where = f"card {number} ({theme})"
            if number > 1:
                # Moved by the page after the Return that left the card before.
                window.js("window.__movedTo = document.activeElement;")
                check_focus_seen(window, "return window.__movedTo;", f"the focus that the page moved into {where}")
            if "choices" in card:
                click_element(window, "return document.querySelector('#study-choices-area .choice-btn');",
                              "the first choice")
                window.wait("return studyState.selectedChoice === 0;", "the first choice picked")
                equal(window.js(marked), False, f"keyboard use marked after a click in {where}")
                for modifier in ["shift", "ctrl", "alt"]:
                    window.key(modifier)
                equal(window.js(marked), False, f"keyboard use marked after modifiers alone in {where}")
            else:
                check(x11.activate(window.id), "the window did not become active")
                x11.type_text(card["answer"])
                window.wait(f"return document.getElementById('study-answer-input').value === {card['answer']!r};",
                            "the typed answer")
            move_the_pointer_away(window)
            window.key("Return")
            window.wait("return document.getElementById('study-answer').textContent === 'Correct!' &&"
                        "document.activeElement.id === 'next-card-btn';", f"{where} graded, the focus on its next button")
            check_focus_seen(window, by_id("next-card-btn"), f"the next button of {where}")
            window.key("Return")
        window.wait("return document.getElementById('study-session-view').style.display === 'none';", "the pass ended")
        # The subject is completed: it is offered again once the mode is entered anew.
        enter_student_mode(window)
        choose_student(window, window.second)
    set_theme(window, "light")
    choose_student(window, window.student)


# ---------------------------------------------------------------- the student's subjects

def sub_the_students_subjects_are_chosen_from_the_keyboard(window):
    enter_student_mode(window)
    window.size(1280, 800)
    items = window.js("return Array.from(document.querySelectorAll('#student-subject-list .is-selectable'))"
                      ".map((item) => item.dataset.subjectId);")
    equal(window.js("return currentSubjectId;"), "all", "the subject before a choice")
    focus(window, "theme-toggle-btn")
    for index, key in [(0, "Return"), (1, "space")]:
        window.key("Tab")
        window.wait(f"const a = document.activeElement.closest('[data-subject-id]');"
                    f"return !!a && a.dataset.subjectId === {items[index]!r};",
                    f"Tab to subject {index + 1}, the focus is on {window.active()!r}")
        ring = window.js("const a = document.activeElement; const s = getComputedStyle(a);"
                         "return [a.matches(':focus-visible'), s.outlineStyle, parseFloat(s.outlineWidth)];")
        check(ring[0] and ring[1] != "none" and ring[2] > 0, f"no visible focus ring on subject {index + 1}: {ring}")
        window.key(key)
        window.wait(f"const a = document.activeElement.closest('[data-subject-id]');"
                    f"return currentSubjectId === {items[index]!r} && !!a && a.dataset.subjectId === {items[index]!r} &&"
                    "a.classList.contains('is-current');",
                    f"{key} on subject {index + 1} should choose it and keep the focus on it")


# ---------------------------------------------------------------- the editor

# Where the editor's parts lie in its pane: [scrollTop, the title, the subject and the type in
# view, "Save Card" in view, the editor taller than its pane].
EDITOR_VIEW = """
  const editor = document.getElementById('card-editor-view');
  const pane = editor.getBoundingClientRect();
  const top = pane.top + editor.clientTop;
  const bottom = Math.min(top + editor.clientHeight, innerHeight);
  const inView = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return r.height > 0 && r.top >= top && r.bottom <= bottom;
  };
  return [editor.scrollTop, ['card-editor-title', 'card-subject-select', 'card-type-select'].every(inView),
          inView('save-card-btn'), editor.scrollHeight > editor.clientHeight];"""


def sub_the_editor_opens_at_its_top(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    # "Add New Card" from the keyboard, and a multiple-choice card chosen with real keys: the
    # editor stays at its top, "Save Card" below its pane.
    focus(window, "add-card-btn")
    window.key("Return")
    window.wait("return document.getElementById('card-editor-view').style.display !== 'none';", "the editor")
    focus(window, "card-type-select")
    for key, kind in [("Down", "multiple_choice"), ("Down", "true_false"), ("Up", "multiple_choice")]:
        window.key(key)
        window.wait(f"return document.getElementById('card-type-select').value === '{kind}' &&"
                    f"document.getElementById('{'choices-area' if kind == 'multiple_choice' else 'true-false-area'}')"
                    ".style.display === 'block';", f"{key} on the question type should choose {kind}")
        equal(window.js(EDITOR_VIEW)[:2], [0, True], f"the editor's top in view with {kind}")
    equal(window.js(EDITOR_VIEW), [0, True, False, True], "the multiple-choice editor as it opened")
    window.js("cancelEdit();")

    # A row's "Edit" on the multiple-choice card, clicked: the editor opens at its top; the wheel
    # over it brings its actions, "Cancel" closes it, and the next "Edit" opens it at its top again.
    edit = "return Array.from(document.querySelectorAll('#cards-container .card-item'))" \
           ".find((row) => row.textContent.includes('Pick one')).querySelector('[data-action=\"edit\"]');"
    for round_ in range(2):
        click_element(window, edit, "Edit on the multiple-choice card")
        window.wait("return document.getElementById('card-editor-title').textContent === 'Edit Card' &&"
                    "document.getElementById('card-type-select').value === 'multiple_choice';", "the editor on the card")
        equal(window.js(EDITOR_VIEW), [0, True, False, True], f"the editor opened on the card ({round_ + 1})")
        middle = window.js("const r = document.getElementById('card-editor-view').getBoundingClientRect();"
                           "return [r.left + r.width / 2, r.top + r.height / 2];")
        wheel_until(window, middle, "const r = document.getElementById('cancel-edit-btn').getBoundingClientRect();"
                    "const e = document.getElementById('card-editor-view');"
                    "return r.bottom <= e.getBoundingClientRect().top + e.clientTop + e.clientHeight;",
                    "the editor's Cancel into view")
        check(window.js(EDITOR_VIEW)[0] > 0, "the wheel did not scroll the editor")
        click_element(window, "return document.getElementById('cancel-edit-btn');", "Cancel")
        window.wait("return document.getElementById('card-editor-view').style.display === 'none';",
                    "the editor closed by Cancel")


# ---------------------------------------------------------------- the focus after each action

# What has the focus: the id of a control, or for a row's button its action and the row's
# question or name ("edit Cats?", "delete Art").
FOCUSED = """
  const a = document.activeElement;
  if (a.id) return a.id;
  const row = a.closest('[data-card-id], [data-subject-id]');
  if (!row || !a.dataset.action) return a.tagName;
  const name = row.dataset.cardId ? row.querySelector('.card-content').firstChild.nextSibling.textContent.trim()
                                  : row.querySelector('span').textContent;
  return a.dataset.action + ' ' + name;"""


def press_and_focus(window, script, key, expected, what):
    """Gives the control that `script` finds the focus, presses `key`, and waits for the focus on
    `expected` (FOCUSED), which must be seen whole, nothing over it."""
    window.js("(() => {" + script + "})().focus();")
    window.key(key)
    settle_on(window, expected, what)


def settle_on(window, expected, what):
    window.wait(f"return (() => {{{FOCUSED}}})() === {expected!r};",
                f"{what}: the focus should be on {expected!r}, it is on {window.js(FOCUSED)!r}")
    seen = window.js(FOCUSED_SEEN)
    check(seen[1] and seen[2], f"{what}: {expected!r} has the focus where it is not seen: {seen}")


def answer_modal(window, title, text=None):
    """Waits for the themed modal titled `title`, types `text` into its field when given, and
    answers OK with Return."""
    window.wait(f"return isModalOpen() && document.getElementById('modal-title').textContent === {title!r} &&"
                f"document.activeElement.id === {'modal-input' if text is not None else 'modal-ok-btn'!r};",
                f"the {title!r} modal")
    if text is not None:
        window.js("document.getElementById('modal-input').select();")
        check(x11.activate(window.id), "the window did not become active")
        x11.type_text(text)
        window.wait(f"return document.getElementById('modal-input').value === {text!r};", f"{text!r} typed")
    window.key("Return")


def row_button(action, text, list_id="cards-container"):
    """The script that finds the button of `action` in the row of `list_id` that shows `text`."""
    return (f"return Array.from(document.querySelectorAll('#{list_id} > *')).find((row) =>"
            f"row.textContent.includes({text!r})).querySelector('[data-action=\"{action}\"]');")


def sub_the_focus_follows_each_action_by_keyboard(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    d = window.driver
    # A student and two subjects of their own, for this check alone.
    pupil = d.invoke("add_student", {"name": "Cy"})["ok"]["id"]
    temp = [d.invoke("add_subject", {"name": name})["ok"]["id"] for name in ["Temp A", "Temp B"]]
    for question in ["Cats?", "Dogs?"]:
        d.invoke("create_card", {"studentId": pupil, "question": question, "answer": "Yes"})
    window.js("loadStudents(); loadSubjects();")
    window.wait("return Array.from(document.getElementById('student-select').options)"
                f".some((option) => option.value === {pupil!r});", "Cy in the picker")
    choose_student(window, pupil)
    window.wait("return document.querySelectorAll('#cards-container .card-item').length === 2 &&"
                "document.querySelectorAll('#parent-subject-list li').length === 4;", "Cy's cards and the subjects")

    # The editor: its first control takes the focus; Save and Cancel give it back to the list. First
    # in a small window, where the page scrolls under the header bar, then in a large one.
    window.size(700, 700)
    press_and_focus(window, by_id("add-card-btn"), "Return", "card-subject-select", "Add New Card at 700x700")
    for finish in ["cancel-edit-btn", "save-card-btn"]:
        press_and_focus(window, row_button("edit", "Dogs?"), "Return", "card-subject-select", "a row's Edit at 700x700")
        press_and_focus(window, by_id(finish), "Return", "edit Dogs?", f"{finish} at 700x700")
    window.size(1280, 800)
    press_and_focus(window, by_id("add-card-btn"), "Return", "card-subject-select", "Add New Card")
    window.js("document.getElementById('card-question-input').value = 'Owls?';"
              "document.getElementById('card-answer-input').value = 'Yes';")
    press_and_focus(window, by_id("save-card-btn"), "Return", "add-card-btn", "Save Card on a new card")
    window.wait("return document.querySelectorAll('#cards-container .card-item').length === 3;", "the new card")
    for finish in ["save-card-btn", "cancel-edit-btn"]:
        press_and_focus(window, row_button("edit", "Dogs?"), "Return", "card-subject-select", "a row's Edit")
        press_and_focus(window, by_id(finish), "Return", "edit Dogs?", f"{finish} on an edited card")

    # Assign and Unassign, and the manager's Edit: the same subject's button.
    for state in ["Unassign", "Assign"]:
        press_and_focus(window, row_button("toggle-publish", "Temp A", "student-subject-list"), "space",
                        "toggle-publish Temp A", "Assign or Unassign")
        window.wait(f"return document.activeElement.textContent === {state!r};", f"the button reading {state}")
    for name, new_name in [("Temp A", "Temp C"), ("Temp C", "Temp A")]:
        press_and_focus(window, row_button("edit", name, "parent-subject-list"), "Return", "modal-input", "Edit")
        answer_modal(window, "Edit Subject", new_name)
        settle_on(window, f"edit {new_name}", "the subject renamed")

    # Deletions: the next row's button (the subjects are listed by name), then, for the cards, the
    # list's own button once the list is empty.
    for name, next_name in [("Temp A", "Temp B"), ("Temp B", LONG_SUBJECT)]:
        press_and_focus(window, row_button("delete", name, "parent-subject-list"), "Return", "modal-ok-btn", "Delete")
        answer_modal(window, "Delete Subject")
        settle_on(window, f"delete {next_name}", f"{name} deleted")
    questions = window.js("return Array.from(document.querySelectorAll('#cards-container .card-content'))"
                          ".map((content) => content.firstChild.nextSibling.textContent.trim());")
    equal(sorted(questions), ["Cats?", "Dogs?", "Owls?"], "Cy's cards")
    # The first (the next row's Delete), the last (the row now last), the only one ("Add New Card").
    for gone, then in [(questions[0], f"delete {questions[1]}"), (questions[2], f"delete {questions[1]}"),
                       (questions[1], "add-card-btn")]:
        press_and_focus(window, row_button("delete", gone), "Return", "modal-ok-btn", "a card's Delete")
        answer_modal(window, "Delete Card")
        settle_on(window, then, f"the card {gone} deleted")
    # Cy deleted: "Delete Student" goes on with the student who is current next.
    press_and_focus(window, by_id("delete-student-btn"), "Return", "modal-ok-btn", "Delete Student")
    answer_modal(window, "Delete Student")
    window.wait("return document.getElementById('student-select').options.length === 3 && currentStudentId !== null;",
                "Cy deleted")
    settle_on(window, "delete-student-btn", "a student deleted")
    check(all(subject not in window.js("return Array.from(shownSubjects.keys());") for subject in temp),
          "a subject of this check was left behind")
    choose_student(window, window.student)


# ---------------------------------------------------------------- a small parent window

# The focused control as seen: [its tag and text, whether it lies whole in the header bar or
# whole between the header bar and the window's bottom edge (to a pixel), whether it is what shows
# at its middle (nothing covers it), its box].
FOCUSED_SEEN = """
  const a = document.activeElement;
  const r = a.getBoundingClientRect();
  const bar = document.getElementById('top-nav');
  const below = bar.contains(a) ? 0 : bar.getBoundingClientRect().bottom;
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return [a.tagName + ' ' + (a.id || a.textContent.trim().slice(0, 30)),
          r.top >= below - 1 && r.bottom <= innerHeight + 1 && r.left >= 0 && r.right <= innerWidth,
          !!hit && a.contains(hit), [r.left, r.top, r.right, r.bottom].map(Math.round)];"""

HEADER_IN_PLACE = """
  const bar = document.getElementById('top-nav').getBoundingClientRect();
  return [Math.round(bar.top)].concat(arguments[0].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return document.getElementById(id).contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  }));"""


def sub_the_header_stays_in_a_small_parent_window(window):
    enter_parent_mode(window)
    window.size(700, 700)
    window.js("window.scrollTo(0, 0);")
    check(window.js("return document.scrollingElement.scrollHeight > innerHeight + 200;"),
          "the page in parent mode at 700x700 is not taller than the window")
    # The wheel over the card list, to the page's end and back to its start: the header bar stays
    # where it is, whole; the parent bar goes up with the page.
    at_end = "return scrollY > 0 && scrollY >= document.scrollingElement.scrollHeight - innerHeight - 1;"
    for script, button, where in [(at_end, "5", "the page's end"), ("return scrollY === 0;", "4", "the page's start")]:
        wheel_until(window, (350, 600), script, where, button)
        equal(window.js(HEADER_IN_PLACE, HEADER), [0, True, True, True], f"the header with the page at {where}")
        if button == "5":
            hidden = window.js("const r = document.getElementById('add-student-btn').getBoundingClientRect();"
                               "return r.bottom <= document.getElementById('top-nav').getBoundingClientRect().bottom;")
            check(hidden, "the parent bar did not go up with the page")
    # Tab round every control and Shift+Tab back: each one the focus reaches shows whole, under
    # the header or in it.
    focus(window, "student-select")
    for key in ["Tab", "shift+Tab"]:
        seen = []
        for _ in range(80):
            window.js("window.__focusBefore = document.activeElement;")
            window.key(key)
            window.wait("return document.activeElement !== window.__focusBefore;", f"{key} to move the focus")
            control = window.js(FOCUSED_SEEN)
            check(control[1] and control[2], f"{key} brought {control[0]} to where it is not seen: {control}")
            seen.append(control[0])
            if control[0] == "SELECT student-select":
                break
        check(len(seen) > 20, f"{key} went round only {seen}")
        check("BUTTON add-student-btn" in seen and "BUTTON add-card-btn" in seen,
              f"{key} did not reach the parent bar and the card list: {seen}")


# The card list's "Add New Card" as the header bar leaves it: [the page's scroll, 'hidden' (under
# the bar), 'whole' (in the window below the bar, its top and bottom rows and its middle its own),
# 'clear' (below the bar, and where it is in the window nothing covers it) or 'partly under the
# header bar', the list's header's top, the bar's bottom].
ADD_CARD_SEEN = """
  const bar = document.getElementById('top-nav').getBoundingClientRect();
  const button = document.getElementById('add-card-btn');
  const r = button.getBoundingClientRect();
  const own = (y) => y >= innerHeight || button.contains(document.elementFromPoint(r.left + r.width / 2, y));
  let state = 'partly under the header bar';
  if (r.bottom <= bar.bottom + 0.5) state = 'hidden';
  else if (r.top >= bar.bottom - 0.5 && own(r.top + 1) && own(r.bottom - 1) && own((r.top + r.bottom) / 2)) {
    state = r.bottom <= innerHeight ? 'whole' : 'clear';
  }
  return [scrollY, state, document.getElementById('cards-header').getBoundingClientRect().top, bar.bottom];"""


def sub_the_card_lists_header_stays_whole_under_the_header_bar(window):
    enter_parent_mode(window)
    window.size(700, 700)
    pupil = window.driver.invoke("add_student", {"name": "Dee"})["ok"]["id"]
    for number in range(12):
        window.driver.invoke("create_card", {"studentId": pupil, "question": f"Card {number}?", "answer": "Yes"})
    window.js("loadStudents();")
    window.wait("return Array.from(document.getElementById('student-select').options)"
                f".some((option) => option.value === {pupil!r});", "Dee in the picker")
    choose_student(window, pupil)
    window.wait("return document.querySelectorAll('#cards-container .card-item').length === 10;", "Dee's cards")
    window.js("window.scrollTo(0, 0);")
    # The wheel over the list, a turn at a time, down to the page's end and back.
    check(x11.activate(window.id), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window.id, "350", "600"])
    end = window.js("return document.scrollingElement.scrollHeight - innerHeight;")
    for button, stop in [("5", f"return scrollY >= {end} - 1;"), ("4", "return scrollY === 0;")]:
        for _ in range(80):
            wait_until_still(window, SCROLLS)
            seen = window.js(ADD_CARD_SEEN)
            check(seen[1] in ("whole", "clear", "hidden"), f"Add New Card with the page scrolled by the wheel: {seen}")
            if window.js(stop):
                break
            before = window.js(SCROLLS)
            subprocess.run(["xdotool", "click", button])
            x11.wait_until(lambda: window.js(SCROLLS) != before)
        else:
            raise Failure(f"the wheel never reached {stop}")
        if button == "5":
            seen = window.js(ADD_CARD_SEEN)
            equal(seen[1], "whole", "Add New Card at the page's end")
            check(abs(seen[2] - seen[3]) < 1, f"the list's header does not stand just under the header bar: {seen}")
    # Every place on the way, a few pixels apart, where the list's header meets the header bar.
    meets = window.js("return document.getElementById('cards-header').getBoundingClientRect().top -"
                      "document.getElementById('top-nav').getBoundingClientRect().bottom;")
    for offset in range(int(meets) - 40, int(meets) + 100, 3):
        window.js(f"window.scrollTo(0, {offset});")
        seen = window.js(ADD_CARD_SEEN)
        check(seen[1] in ("whole", "clear", "hidden"), f"Add New Card with the page scrolled to {offset}: {seen}")
    window.js("window.scrollTo(0, 0);")
    window.driver.invoke("delete_student", {"id": pupil})
    window.js("loadStudents();")
    choose_student(window, window.student)


# ---------------------------------------------------------------- the study card and assistive technology

def choose_student(window, student):
    """The student chosen in the picker, as a user would."""
    window.js("const s = document.getElementById('student-select'); s.value = arguments[0];"
              "s.dispatchEvent(new Event('change'));", student)
    window.wait(f"return currentStudentId === {student!r};", "the student chosen")


def start_a_pass_over(window, subject):
    """Student mode on `subject`, and "Start Study Session" clicked."""
    window.js("filterCardsBySubject(arguments[0]);", subject)
    window.wait(f"return currentSubjectId === {subject!r} &&"
                "document.getElementById('start-study-btn').offsetParent !== null;", "the start button")
    click_element(window, "return document.getElementById('start-study-btn');", "Start Study Session")
    window.wait("return document.getElementById('study-session-view').style.display !== 'none';", "the study view")


# The question of the card on screen once the focus is in it: on its first choice, or in its
# answer box; null before.
FOCUS_IN_CARD = """
  const card = studySessionCards[currentStudyCardIndex];
  const a = document.activeElement;
  const inside = card.choices ? a.classList.contains('choice-btn') && a.dataset.choiceIndex === '0'
                              : a.id === 'study-answer-input';
  return inside ? card.question : null;"""

# Each choice's pressed state and whether it is drawn selected.
PRESSED = "Array.from(document.querySelectorAll('#study-choices-area .choice-btn'))" \
          ".map((b) => [b.getAttribute('aria-pressed'), b.classList.contains('selected')])"


def pick_the_first_choice(window, choices):
    """Tab and Shift+Tab go from the first choice to the second and back; Space picks the first,
    which alone is pressed."""
    equal(window.js("return " + PRESSED), [["false", False]] * choices, "the choices before a pick")
    for key, index in [("Tab", "1"), ("shift+Tab", "0")]:
        window.key(key)
        window.wait(f"return document.activeElement.dataset.choiceIndex === '{index}';",
                    f"{key} should reach choice {index}, the focus is on {window.active()!r}")
    window.key("space")
    picked = json.dumps([["true", True]] + [["false", False]] * (choices - 1), separators=(",", ":"))
    window.wait(f"return JSON.stringify({PRESSED}) === {json.dumps(picked)};",
                "Space should pick the first choice and press it alone")


def sub_the_next_study_card_takes_the_focus(window):
    enter_student_mode(window)
    window.size(1280, 800)
    choose_student(window, window.second)
    start_a_pass_over(window, window.subjects[0])
    for number in range(1, len(STUDY_CARDS) + 1):
        question = window.wait(FOCUS_IN_CARD, f"the focus in card {number}, it is on {window.active()!r}")
        card = next(card for card in STUDY_CARDS if card["question"] == question)
        if "choices" in card:
            pick_the_first_choice(window, len(card["choices"]))
        else:
            check(x11.activate(window.id), "the window did not become active")
            x11.type_text(card["answer"])
            window.wait(f"return document.getElementById('study-answer-input').value === {card['answer']!r};",
                        "the typed answer")
        window.key("Return")
        window.wait("return document.getElementById('study-answer').textContent === 'Correct!' &&"
                    "document.activeElement.id === 'next-card-btn';", f"card {number} graded, the focus on its next button")
        # Return on "Next Card (Enter)" (on the last card "Complete Lesson (Enter)").
        window.key("Return")
    window.wait("return document.getElementById('study-session-view').style.display === 'none';", "the pass ended")
    choose_student(window, window.student)


# The element that `script` finds, as seen: whole in the window below the header bar, and what
# shows at its middle.
SEEN_WHOLE = """
  const e = (() => {%s})();
  const r = e.getBoundingClientRect();
  const bar = document.getElementById('top-nav').getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return r.height > 0 && r.top >= bar.bottom - 1 && r.bottom <= innerHeight + 1 && !!hit && e.contains(hit);"""

# Where the element that `script` finds lies: -1 above the part of the window below the header
# bar, 1 below it, 0 in it.
WHERE = """
  const r = (() => {%s})().getBoundingClientRect();
  const bar = document.getElementById('top-nav').getBoundingClientRect();
  return r.bottom <= bar.bottom ? -1 : (r.top >= innerHeight ? 1 : 0);"""


def wheel_to(window, script, what):
    """Turns the wheel over the card area (below the sidebar in a narrow window) until the element
    that `script` finds is seen whole (SEEN_WHOLE)."""
    for _ in range(40):
        wait_until_still(window, SCROLLS)
        if window.js(SEEN_WHOLE % script):
            return
        point = window.js("const a = document.getElementById('card-management-area').getBoundingClientRect();"
                          "const y = Math.min(innerHeight - 10, a.bottom - 10);"
                          "return [a.left + a.width / 2, Math.max(y, a.top + 10)];")
        check(x11.activate(window.id), "the window did not become active")
        subprocess.run(["xdotool", "mousemove", "--window", window.id, str(int(point[0])), str(int(point[1]))])
        before = window.js(SCROLLS)
        subprocess.run(["xdotool", "click", "4" if window.js(WHERE % script) < 0 else "5"])
        x11.wait_until(lambda: window.js(SCROLLS) != before)
    raise Failure(f"the wheel never brought {what} into view: {window.js(FOCUSED_SEEN)}")


def tab_to(window, key, script, what):
    """Presses `key` until the element that `script` finds has the focus; each control that the
    focus reaches on the way, and that one, must be seen whole."""
    for _ in range(10):
        window.js("window.__focusBefore = document.activeElement;")
        window.key(key)
        window.wait("return document.activeElement !== window.__focusBefore;", f"{key} to move the focus")
        wait_until_still(window, SCROLLS)
        seen = window.js(FOCUSED_SEEN)
        check(seen[1] and seen[2], f"{key} brought {seen[0]} to where it is not seen, on the way to {what}: {seen}")
        if window.js("return document.activeElement === (() => {" + script + "})();"):
            return
    raise Failure(f"{key} never reached {what}")


# The fixed panes: the root unmarked, the page still (nothing of it scrolls), the card list's view
# as tall as the card area's inside.
FIXED_PANES = """
  const area = document.getElementById('card-management-area');
  const s = getComputedStyle(area);
  const inside = area.clientHeight - parseFloat(s.paddingTop) - parseFloat(s.paddingBottom);
  return [document.documentElement.classList.contains('short-window'), getComputedStyle(document.body).overflowY,
          document.scrollingElement.scrollHeight <= innerHeight,
          Math.abs(document.getElementById('cards-view').getBoundingClientRect().height - inside) < 1];"""


def sub_a_study_card_is_reached_in_a_small_window(window):
    """In student mode, in windows from 500x400 up: "Start Study Session", the question, the
    choices or the answer box, "Check Answer (Enter)" and the next button are reached by the wheel
    and by Tab. Where the fixed panes give a study card room, they stay as they are."""
    enter_student_mode(window)
    choose_student(window, window.second)
    fixed = "return JSON.stringify((() => {" + FIXED_PANES + "})()) === '[false,\"hidden\",true,true]';"
    for width, height in [(1280, 800), (1024, 768), (900, 700), (500, 400), (1280, 800)]:
        window.size(width, height)
        # 500x400 is too low: the page scrolls under the header bar; then the fixed panes return.
        window.wait(fixed if width > 500 else "return document.scrollingElement.scrollHeight > innerHeight;",
                    f"the panes at {width}x{height}")
    for width, height in [(500, 400), (700, 500), (1024, 400)]:
        window.size(width, height)
        window.js("window.scrollTo(0, 0); filterCardsBySubject(arguments[0]);", window.subjects[0])
        window.wait(f"return currentSubjectId === {window.subjects[0]!r} &&"
                    "document.getElementById('start-study-btn').style.display !== 'none';", "Maths chosen")
        where = f"at {width}x{height}"
        wheel_to(window, by_id("start-study-btn"), f"Start Study Session {where}")
        click_element(window, by_id("start-study-btn"), "Start Study Session")
        window.wait("return document.getElementById('study-session-view').style.display !== 'none';", "the study view")
        for number in range(1, len(STUDY_CARDS) + 1):
            question = window.wait(FOCUS_IN_CARD, f"the focus in card {number} {where}, it is on {window.active()!r}")
            card = next(card for card in STUDY_CARDS if card["question"] == question)
            seen = window.js(FOCUSED_SEEN)
            check(seen[1] and seen[2], f"card {number} {where}: its {seen[0]} has the focus where it is not seen: {seen}")
            wheel_to(window, by_id("study-question"), f"the question of card {number} {where}")
            if "choices" in card:
                wheel_to(window, "return document.querySelector('#study-choices-area .choice-btn');",
                         f"the first choice of card {number} {where}")
                window.js("document.querySelector('#study-choices-area .choice-btn').focus();")
                window.key("space")
                window.wait("return studyState.selectedChoice === 0;", "the first choice picked")
            else:
                wheel_to(window, by_id("study-answer-input"), f"the answer box of card {number} {where}")
                focus(window, "study-answer-input")
                check(x11.activate(window.id), "the window did not become active")
                x11.type_text(card["answer"])
                window.wait(f"return document.getElementById('study-answer-input').value === {card['answer']!r};",
                            "the typed answer")
            tab_to(window, "Tab", by_id("check-answer-btn"), f"Check Answer of card {number} {where}")
            window.key("space")
            window.wait("return document.getElementById('study-answer').textContent === 'Correct!' &&"
                        "document.activeElement.id === 'next-card-btn';", f"card {number} {where} graded")
            seen = window.js(FOCUSED_SEEN)
            check(seen[1] and seen[2], f"card {number} {where}: its next button is not seen: {seen}")
            window.key("Return")
        window.wait("return document.getElementById('study-session-view').style.display === 'none';", "the pass ended")
        enter_student_mode(window)
        choose_student(window, window.second)
    window.size(1280, 800)
    window.wait(fixed, "the fixed panes again at 1280x800")
    choose_student(window, window.student)


AXE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "page", "node_modules",
                   "axe-core", "axe.min.js")

# axe's critical findings on the page as it is now: [rule, the elements].
CRITICAL = """
  const done = arguments[arguments.length - 1];
  axe.run(document).then(
    (result) => done(result.violations.filter((v) => v.impact === 'critical')
                       .map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))])),
    (error) => done(['axe failed', String(error)]));"""

# An element's role, its aria-modal and its accessible name as axe computes it.
ROLE_AND_NAME = """
  axe.setup(document);
  try {
    const e = document.getElementById(arguments[0]);
    return [e.getAttribute('role'), e.getAttribute('aria-modal'), axe.commons.text.accessibleText(e)];
  } finally {
    axe.teardown();
  }"""


def load_axe(window):
    """Loads axe-core into the page when it is not there yet."""
    if not window.js("return typeof axe !== 'undefined';"):
        check(os.path.exists(AXE), f"{AXE} is missing (scripts/setup.sh installs the page tests' packages)")
        with open(AXE, encoding="utf-8") as f:
            window.js(f.read())


def critical_findings(window):
    load_axe(window)
    return window.driver.run_async(CRITICAL)


def sub_assistive_technology_finds_names(window):
    enter_parent_mode(window)
    window.size(1280, 800)
    # A prompt of the themed modal: a named modal dialog, its field named by its title and message.
    window.js("addStudent();")
    window.wait("return document.activeElement.id === 'modal-input';", "the Add Student prompt")
    equal(critical_findings(window), [], "critical findings with the Add Student prompt open")
    equal(window.js(ROLE_AND_NAME, "custom-modal"), ["dialog", "true", "Add Student"], "the themed modal")
    equal(window.js(ROLE_AND_NAME, "modal-input")[2], "Add Student Enter student name:", "the prompt's field")
    window.key("Escape")
    window.wait("return !isModalOpen();", "the prompt closed")
    # The editor on a multiple-choice card: each correct-choice radio is named by its row's field.
    window.js("const c = Array.from(shownCards.values()).find((card) => card.choices);"
              "editCard(c.id, c.question, c.answer, c.choices, c.subject_id);")
    window.wait("return document.getElementById('choices-area').style.display === 'block';", "the editor")
    equal(critical_findings(window), [], "critical findings in the multiple-choice editor")
    equal(window.js("return Array.from(document.querySelectorAll('#choices-area .choice-row')).map((row) =>"
                    "row.querySelector('[type=radio]').getAttribute('aria-labelledby') ==="
                    "row.querySelector('[type=text]').id);"), [True] * 4, "each radio named by its row's field")
    window.js("cancelEdit();")
    # The progress report: a named modal dialog.
    window.js("openDashboard();")
    window.wait("return document.getElementById('dashboard-modal').style.display === 'flex';", "the report")
    equal(critical_findings(window), [], "critical findings with the report open")
    equal(window.js(ROLE_AND_NAME, "dashboard-modal"), ["dialog", "true", "Student Progress Report"], "the report")
    window.js("closeDashboard();")
    # A study card: the choices say which one is picked, the result line shows inside a status region.
    enter_student_mode(window)
    start_a_pass_over(window, window.subjects[0])
    window.wait(FOCUS_IN_CARD, "the focus on the first choice")
    pick_the_first_choice(window, 3)
    window.key("Return")
    window.wait("return document.getElementById('study-answer').textContent === 'Correct!';", "the result")
    equal(window.js("const e = document.getElementById('study-answer').parentElement;"
                    "return [e.id, e.getAttribute('role'), getComputedStyle(e).display];"),
          ["study-result-status", "status", "block"], "the status region around the result line")
    equal(critical_findings(window), [], "critical findings in the study view")
    window.key("Return")
    window.wait("return document.getElementById('study-session-view').style.display === 'none';", "the pass ended")


def sub_the_last_deletions_leave_the_focus_on_the_lists_buttons(window):
    """Deletes every subject and every student (it runs last): after the last subject "Add
    Subject", after the last student "Add Student" takes the focus; until then the next subject's
    Delete, or "Delete Student" for the student who is current next."""
    enter_parent_mode(window)
    window.size(1280, 800)
    for name, then in [("Maths", f"delete {LONG_SUBJECT}"), (LONG_SUBJECT, "add-subject-btn")]:
        press_and_focus(window, row_button("delete", name, "parent-subject-list"), "Return", "modal-ok-btn", "Delete")
        answer_modal(window, "Delete Subject")
        settle_on(window, then, f"{name} deleted")
    for left, then in [(1, "delete-student-btn"), (0, "add-student-btn")]:
        press_and_focus(window, by_id("delete-student-btn"), "Return", "modal-ok-btn", "Delete Student")
        answer_modal(window, "Delete Student")
        window.wait(f"return document.getElementById('student-select').options.length === {left + 1 if left else 1} &&"
                    f"(currentStudentId === null) === {str(left == 0).lower()};", f"{left} students left")
        settle_on(window, then, f"a student deleted, {left} left")


# ---------------------------------------------------------------- the wheel, the theme, the icon

def sub_the_wheel_over_an_open_overlay_leaves_the_page_behind(window):
    enter_parent_mode(window)
    window.size(700, 700)
    window.js("window.scrollTo(0, 0); openDashboard();")
    window.wait("return document.getElementById('dashboard-modal').style.display === 'flex' &&"
                "document.querySelectorAll('#dashboard-data > *').length >= 40;", "the report with its attempts")
    state = "const b = document.querySelector('.dashboard-modal-content');" \
            "return [scrollY, b.scrollTop, b.scrollHeight - b.clientHeight];"
    check(window.js(state)[2] > 0, "the report's box does not scroll at 700x700")
    check(x11.activate(window.id), "the window did not become active")
    box = window.js("const r = document.querySelector('.dashboard-modal-content').getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2];")
    for where, point in [("the box", box), ("the shade", (10, 690))]:
        subprocess.run(["xdotool", "mousemove", "--window", window.id, str(int(point[0])), str(int(point[1]))])
        # Until the box has reached its end, and as far again.
        for _ in range(2):
            before = window.js(state)
            subprocess.run(["xdotool", "click", "--repeat", "40", "--delay", "10", "5"])
            x11.wait_until(lambda: window.js(state) != before, timeout=5)
        now = window.js(state)
        equal(now[0], 0, f"the page's scroll after the wheel over {where}")
    check(window.js(state)[1] == window.js(state)[2], "the wheel over the box did not scroll it to its end")
    window.js("closeDashboard();")


def popup_is_dark(window):
    """Opens the student picker's list with a real click and tells whether it is drawn dark (the
    list is a window of its own, over the page)."""
    pid = window.driver.program_pid
    before = set(x11.windows_of(pid))
    rect = window.js("const r = document.getElementById('student-select').getBoundingClientRect();"
                     "return [r.left + r.width / 2, r.top + r.height / 2];")
    check(x11.activate(window.id), "the window did not become active")
    subprocess.run(["xdotool", "mousemove", "--window", window.id, str(int(rect[0])), str(int(rect[1])), "click", "1"])
    popup = x11.wait_until(lambda: [w for w in x11.windows_of(pid) if w not in before], timeout=30)
    check(popup, "no list opened from the picker")
    out = subprocess.run(["import", "-window", popup[0], "-format", "%[fx:mean]", "info:"], capture_output=True,
                         text=True).stdout.strip()
    subprocess.run(["xdotool", "key", "Escape"], capture_output=True)
    x11.wait_until(lambda: not [w for w in x11.windows_of(pid) if w not in before], timeout=30)
    try:
        return float(out) < 0.5
    except ValueError:
        raise Failure(f"the list could not be looked at: {out!r}") from None


def sub_the_dark_themes_drop_down_lists_open_dark(window):
    enter_student_mode(window)
    window.size(1280, 800)
    for theme in ["dark", "light"]:
        if window.js("return localStorage.getItem('theme');") != theme:
            focus(window, "theme-toggle-btn")
            window.key("Return")
            window.wait(f"return localStorage.getItem('theme') === '{theme}';", f"the {theme} theme")
        equal(popup_is_dark(window), theme == "dark", f"the drop-down list is dark in the {theme} theme")


def sub_the_window_has_its_icon_at_every_size(window):
    out = subprocess.run(["xprop", "-id", window.id, "-len", "100000000", "_NET_WM_ICON"], capture_output=True,
                         text=True).stdout
    sizes = sorted({int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out) if w == h})
    equal(sizes, [16, 24, 32, 48, 64, 128, 256], "the window icon's sizes")


SUBTESTS = [
    sub_a_long_name_leaves_every_header_control_on_the_screen,
    sub_the_editors_drop_downs_stay_inside_a_narrow_window,
    sub_shift_tab_stays_inside_the_themed_modal,
    sub_the_progress_report_takes_and_keeps_the_focus,
    sub_the_focus_that_tab_moves_shows_after_a_click,
    sub_a_focus_that_the_page_moves_after_a_key_shows,
    sub_the_students_subjects_are_chosen_from_the_keyboard,
    sub_the_editor_opens_at_its_top,
    sub_the_focus_follows_each_action_by_keyboard,
    sub_the_header_stays_in_a_small_parent_window,
    sub_the_card_lists_header_stays_whole_under_the_header_bar,
    sub_the_next_study_card_takes_the_focus,
    sub_a_study_card_is_reached_in_a_small_window,
    sub_assistive_technology_finds_names,
    sub_the_wheel_over_an_open_overlay_leaves_the_page_behind,
    sub_the_dark_themes_drop_down_lists_open_dark,
    sub_the_window_has_its_icon_at_every_size,
    sub_the_last_deletions_leave_the_focus_on_the_lists_buttons,
]


def test_everyday_use_with_real_keys(ctx):
    """One session on a seeded data folder; each check is reported by its own name."""
    home = program.DataHome()
    try:
        with ProgramDriver(ctx["webdriver_app"], home.env(ctx["env"])) as driver:
            window = Window(driver)
            setup(window)
            for sub in SUBTESTS:
                if not run_reported(ctx["report"], sub, window):
                    # The next check starts from a page without an open overlay.
                    while window.js("return isModalOpen();"):
                        window.key("Escape")
                    window.js("closeDashboard();")
    finally:
        home.remove()


TESTS = [test_everyday_use_with_real_keys]
