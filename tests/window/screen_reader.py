#!/usr/bin/env python3
"""What a screen reader receives from the real program: its accessibility tree and the events it
sends, on the engine's own accessibility bus, while the window is used with real key presses and
clicks (xdotool).

Usage: screen_reader.py BUILD_DIR     (DISPLAY must name a running X server with a window manager,
and DBUS_SESSION_BUS_ADDRESS a session bus of this run alone, as scripts/suites/accessibility.sh
gives them). Starts the accessibility bus itself, then the program without NO_AT_BRIDGE, on a data
folder seeded through the command host. Prints one line per check and, last,
"accessibility: N passed, N failed".

The program itself, not the test-only WebDriver build: nothing but the tree tells what the page
shows, so every wait is for the tree to show it (or for an event to come), up to a deadline.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import at_spi  # noqa: E402
import bridge_tests  # noqa: E402
import program  # noqa: E402
import x11  # noqa: E402
from checks import Tally, check, equal, run_reported  # noqa: E402

TITLE = "Larkhollow Lesson Quizzender"
PIN = "2468"
LOGIN_MESSAGE = "Enter Parent PIN. (Type 'reset' to recover PIN. Cancel for Student Mode.)"
PIN_NOTE = "Note: PIN must be numbers only (4 or 6 digits, no repeating digits)."
CHOICE_CARD = {"question": "Pick the even one", "choices": ["*Two", "Three"]}
TEXT_CARD = {"question": "Capital of France?", "answer": "Paris"}
TOOLTIPS = {
    "student info": "Add, edit, or remove student profiles.",
    "data management": "Save a backup of your data, or load a previously saved backup.",
}
REPORT_TOOLTIP = "View a detailed report of the student's study attempts and accuracy."
FILTER_TOOLTIP = "Filter the displayed cards by a specific subject."
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def seed(home):
    """A PIN, the students Ann and Bob, the published subjects Maths and Rivers, Ann's two Maths
    cards (a choice card and a typed answer), ten more of hers without a subject, and two recorded
    answers of hers. Returns Ann's id."""
    os.makedirs(home.app_dir)
    host = bridge_tests.CommandHost(os.path.join(CTX["build"], "native", "command-host"), home.database)
    try:
        host.reply("setup_pin", {"pin": PIN, "q1": "Pet?", "a1": "Rex", "q2": "Town?", "a2": "Ely"})
        ann = host.reply("add_student", {"name": "Ann"})["id"]
        host.reply("add_student", {"name": "Bob"})
        subjects = []
        for subject_name in ["Maths", "Rivers"]:
            subject = host.reply("add_subject", {"name": subject_name})["id"]
            host.reply("toggle_subject_publish", {"subjectId": subject, "isPublished": True})
            subjects.append(subject)
        for card in [CHOICE_CARD, TEXT_CARD]:
            host.reply("create_card", {"studentId": ann, "subjectId": subjects[0], "answer": None, "choices": None,
                                       **card})
        # Ten cards without a subject more, so that the card list has a second page.
        for number in range(10):
            host.reply("create_card", {"studentId": ann, "subjectId": None, "question": f"Spare {number}?",
                                       "answer": "yes", "choices": None})
        first = next(card["id"] for card in host.reply("get_cards", {"studentId": ann})
                     if card["question"] == CHOICE_CARD["question"])
        for correct in [True, False]:
            host.reply("save_attempt", {"studentId": ann, "cardId": first, "isCorrect": correct})
    finally:
        host.close()
    return ann


def attempts_of(home, student):
    """The student's recorded answers as the report receives them, newest first."""
    host = bridge_tests.CommandHost(os.path.join(CTX["build"], "native", "command-host"), home.database)
    try:
        return host.reply("get_dashboard_data", {"studentId": student, "subjectId": None})
    finally:
        host.close()


def spaces(value):
    return " ".join(value.split())


class Session:
    """The program on a seeded data folder: its window, for real keys and clicks, and its
    document in the accessibility tree."""

    def __init__(self, home):
        self.home = home
        self.ann = seed(home)
        env = home.env(CTX["env"])
        self.app = program.Program(CTX["app"], env)
        self.window = x11.find_window(TITLE, alive=self.app.alive)
        check(self.window, f"no window titled {TITLE!r} (exit status {self.app.process.poll()})")
        self.tree = at_spi.application()
        check(self.tree, f"the program did not register as {at_spi.APPLICATION!r} on the accessibility bus")

    def stop(self):
        self.app.stop()

    def wait(self, predicate, what):
        value = at_spi.wait_until(predicate)
        check(value, what() if callable(what) else what)
        return value

    def node(self, element_id):
        return self.wait(lambda: at_spi.by_id(self.tree, element_id), f"no element {element_id!r} in the tree")

    def dialog(self, dialog_name):
        """The shown dialog named `dialog_name` (the themed modal or the report)."""
        return self.wait(lambda: at_spi.find(self.tree, lambda n: at_spi.role(n) == "dialog"
                                             and at_spi.name(n) == dialog_name and "showing" in at_spi.states(n)),
                         f"no dialog {dialog_name!r} is shown")

    def focus_on(self, predicate, what):
        """Waits until the node that has the focus passes `predicate`, and returns it."""
        return self.wait(lambda: (lambda n: n if n is not None and predicate(n) else None)(at_spi.focused(self.tree)),
                         lambda: f"{what}; the focus is on {at_spi.describe(at_spi.focused(self.tree))}")

    def gone(self, dialog_name):
        self.wait(lambda: at_spi.find(self.tree, lambda n: at_spi.role(n) == "dialog" and at_spi.name(n) == dialog_name
                                      and "showing" in at_spi.states(n)) is None,
                  f"the dialog {dialog_name!r} is still shown")

    def press(self, *keys):
        x11.key(self.window, *keys)

    def type(self, value):
        check(x11.activate(self.window), "the window did not become active")
        x11.type_text(value)

    def click(self, node):
        """A real click on the middle of the node."""
        x, y = at_spi.centre(node)
        check(x11.activate(self.window), "the window did not become active")
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], capture_output=True)

    def close_dialogs(self):
        """After a failed check: the themed modal answered with Escape and the report closed, so
        that the next check starts from the page itself (as far as it can)."""
        for _ in range(10):
            shown = at_spi.find(self.tree, lambda n: at_spi.role(n) == "dialog" and "showing" in at_spi.states(n))
            if shown is None:
                return
            shown_name = at_spi.name(shown)
            if shown_name == "Student Progress Report":
                self.click(at_spi.by_id(shown, "close-dashboard-btn"))
            else:
                self.press("Escape")
            at_spi.wait_until(lambda: at_spi.find(self.tree, lambda n: at_spi.role(n) == "dialog" and at_spi.name(n)
                                                  == shown_name and "showing" in at_spi.states(n)) is None, timeout=10)

    def options(self, element_id):
        """[the option texts, the selected ones] of a drop-down, as the tree holds them."""
        select = at_spi.by_id(self.tree, element_id)
        menu = next(iter(at_spi.children(select)), None) if select is not None else None
        if menu is None:
            return [[], []]
        items = at_spi.children(menu)
        return [[at_spi.name(item) for item in items],
                [at_spi.name(item) for item in items if "selected" in at_spi.states(item)]]

    def expect_options(self, element_id, expected, what):
        self.wait(lambda: self.options(element_id) == expected,
                  lambda: f"{what}: expected the options and the value {expected}, the tree holds "
                          f"{self.options(element_id)}")


# ---------------------------------------------------------------- the checks, in the order used

def login_prompt_is_a_dialog_described_by_its_message(s):
    dialog = s.dialog("Drillwise")
    equal(spaces(at_spi.description(dialog)), LOGIN_MESSAGE, "the login prompt's description")
    field = s.focus_on(lambda n: at_spi.role(n) == "password text", "the login prompt's field should have the focus")
    equal(at_spi.name(field), f"Drillwise {LOGIN_MESSAGE}", "the login field's name")
    equal(at_spi.description(field), "", "the login field's description (it asks for no new PIN)")


def student_picker_exposes_its_options_after_the_login_prompt(s):
    s.press("Escape")
    s.gone("Drillwise")
    picker = s.node("student-select")
    equal([at_spi.role(picker), at_spi.name(picker)], ["combo box", "Select Student"], "the student picker")
    s.expect_options("student-select", [["-- Select Student --", "Ann", "Bob"], ["Ann"]],
                     "the picker once student mode has loaded it")


def header_and_subjects_are_named_in_words(s):
    equal(at_spi.name(s.node("theme-toggle-btn")), "Toggle Theme", "the theme button's name")
    subjects = s.node("student-subject-list")
    equal(at_spi.role(subjects), "list", "the role of the student's subject list")
    items = s.wait(lambda: (lambda found: found if len(found) == 2 else None)(
        [child for child in at_spi.children(subjects) if at_spi.role(child) == "list item"]),
        lambda: f"two subjects in the list, it holds {[at_spi.describe(c) for c in at_spi.children(subjects)]}")
    buttons = [[(at_spi.role(c), at_spi.name(c)) for c in at_spi.children(item)] for item in items]
    equal(buttons, [[("push button", "Maths")], [("push button", "Rivers")]], "each subject's item and its button")


def a_new_study_card_names_or_describes_where_the_focus_lands_and_its_verdict_is_announced(s):
    maths = at_spi.find(s.node("student-subject-list"), lambda n: at_spi.role(n) == "push button"
                        and at_spi.name(n) == "Maths")
    s.click(maths)
    start = s.node("start-study-btn")
    s.wait(lambda: "showing" in at_spi.states(start), "the start button")
    s.click(start)
    verdicts = []
    for number in range(2):
        landed = s.focus_on(lambda n: at_spi.role(n) in ("toggle button", "push button", "text", "entry")
                            and (at_spi.name(n) in ("Two", TEXT_CARD["question"])),
                            f"the focus should land in card {number + 1}, on its first choice or its answer box")
        with at_spi.ChildrenAdded() as added:
            if at_spi.name(landed) == "Two":
                equal(at_spi.description(landed), CHOICE_CARD["question"], "the first choice's description")
                s.press("space")
                verdict = "Correct!"
            else:
                check(at_spi.role(landed) in ("text", "entry"), f"the answer box: {at_spi.describe(landed)}")
                s.type("London")
                verdict = "Incorrect. You'll see this one again later!"
            s.press("Return")
            announced = added.wait_for(lambda seen: seen["child_text"] == verdict)
            check(announced, f"no node with the text {verdict!r} was added; added: {added.seen}")
            equal([announced["source_id"], announced["live"]], ["study-result-status", "polite"],
                  f"where {verdict!r} was added (what a screen reader announces from)")
        verdicts.append(verdict)
        s.focus_on(lambda n: at_spi.name(n) in ("Next Card (Enter)", "Complete Lesson (Enter)"),
                   "the focus should go to the next button")
        s.press("Return")
    equal(sorted(verdicts), ["Correct!", "Incorrect. You'll see this one again later!"], "the two verdicts")


def an_alert_is_described_by_its_message(s):
    dialog = s.dialog("Review Time!")
    equal(spaces(at_spi.description(dialog)),
          'You missed 1 questions. Click "Review Incorrect Answers" to try them again, or select another subject.',
          "the alert's description")
    s.focus_on(lambda n: at_spi.name(n) == "OK", "the alert's OK should have the focus")
    s.press("Return")
    s.gone("Review Time!")


def enter_parent_mode(s):
    s.click(s.node("mode-toggle-btn"))
    s.dialog("Drillwise")
    s.focus_on(lambda n: at_spi.role(n) == "password text", "the login prompt's field should have the focus")
    s.type(PIN)
    s.press("Return")
    s.wait(lambda: at_spi.name(at_spi.by_id(s.tree, "mode-toggle-btn")) == "Exit Parent Mode", "parent mode")


def group_labels_and_help_icons_reach_the_tree(s):
    enter_parent_mode(s)
    bar = at_spi.find_all(s.tree, lambda n: at_spi.role(n) in ("section", "image") and (
        at_spi.text(n).casefold() in ("student info", "actions", "data management") or at_spi.role(n) == "image"))
    labels = [at_spi.text(n).casefold() if at_spi.role(n) == "section" else ("image", at_spi.name(n)) for n in bar]
    equal(labels, ["student info", ("image", TOOLTIPS["student info"]), "actions", "data management",
                   ("image", TOOLTIPS["data management"])], "the group labels and the icons beside them")
    for node in bar:
        if at_spi.role(node) == "image":
            check("focusable" in at_spi.states(node), f"the icon cannot take the focus: {at_spi.describe(node)}")
    # A real Tab from the theme button reaches the first icon.
    theme = s.node("theme-toggle-btn")
    theme.queryComponent().grabFocus()
    s.focus_on(lambda n: at_spi.name(n) == "Toggle Theme", "the theme button should take the focus")
    s.press("Tab")
    s.focus_on(lambda n: at_spi.role(n) == "image" and at_spi.name(n) == TOOLTIPS["student info"],
               "Tab from the theme button should reach the Student Info icon")
    report = s.node("open-dashboard-btn")
    equal([at_spi.name(report), at_spi.description(report)], ["View Progress Report", REPORT_TOOLTIP],
          "the report button's name and description")
    card_filter = s.node("parent-subject-filter")
    check(re.fullmatch(r"Filter Cards by Subject ?:", at_spi.name(card_filter)),
          f"the card filter's name: {at_spi.name(card_filter)!r}")
    equal(at_spi.description(card_filter), FILTER_TOOLTIP, "the card filter's description")


def the_card_lists_page_line_reaches_the_tree(s):
    s.wait(lambda: at_spi.find(s.tree, lambda n: at_spi.role(n) == "paragraph" and at_spi.text(n) == "Page 1 of 2"),
           "no paragraph \"Page 1 of 2\" under the card list")


def drop_downs_expose_their_options_after_each_reload(s):
    s.expect_options("parent-subject-filter", [["All Subjects", "Maths", "Rivers"], ["All Subjects"]],
                     "the card filter once parent mode has loaded it")
    # A subject unassigned: the lists are drawn again, without a dialog.
    def rivers_button(label):
        item = at_spi.find(s.node("student-subject-list"), lambda n: at_spi.role(n) == "list item"
                           and at_spi.text(n).startswith("Rivers"))
        return at_spi.by_role(item, "push button", label) if item is not None else None
    s.click(s.wait(lambda: rivers_button("Unassign"), "Rivers with its Unassign button in the sidebar"))
    s.wait(lambda: rivers_button("Assign"), "Rivers to read Assign once unassigned")
    s.expect_options("parent-subject-filter", [["All Subjects", "Maths", "Rivers"], ["All Subjects"]],
                     "the card filter after a subject was unassigned")
    # A student added through the themed prompt: the picker is loaded again after it closed.
    s.click(s.node("add-student-btn"))
    s.dialog("Add Student")
    s.focus_on(lambda n: at_spi.name(n) == "Add Student Enter student name:", "the prompt's field should have the focus")
    s.type("Cara")
    s.press("Return")
    s.gone("Add Student")
    s.expect_options("student-select", [["-- Select Student --", "Ann", "Bob", "Cara"], ["Ann"]],
                     "the picker after a student was added")


def the_report_holds_every_grade_and_time(s):
    s.click(s.node("open-dashboard-btn"))
    dialog = s.dialog("Student Progress Report")
    s.focus_on(lambda n: at_spi.role(n) == "push button" and at_spi.name(n) == "Close",
               "the report's close button, named Close, should have the focus")
    attempts = attempts_of(s.home, s.ann)
    equal(len(attempts), 4, "Ann's recorded answers")

    def entries():
        """Each grade in the report with the two texts after it (its time and its question)."""
        texts = [at_spi.text(n) for n in at_spi.walk(dialog) if at_spi.role(n) == "section"]
        return [texts[index:index + 3] for index, value in enumerate(texts) if value in ("Correct", "Incorrect")]
    shown = s.wait(lambda: (lambda found: found if len(found) == len(attempts) else None)(entries()),
                   lambda: f"{len(attempts)} entries in the report's tree, it holds {entries()}")
    for entry, attempt in zip(shown, attempts):
        status, when, question = entry
        equal(status, "Correct" if attempt["is_correct"] else "Incorrect", f"the grade of {entry}")
        year, minute = attempt["timestamp"][:4], attempt["timestamp"][14:16]
        check(year in when and minute in when and when != status, f"the time of {entry} for {attempt['timestamp']}")
        equal(question, attempt["question"], f"the question of {entry}")
    s.click(s.node("close-dashboard-btn"))
    s.gone("Student Progress Report")


def the_pin_prompt_describes_its_field_by_the_pin_rule(s):
    s.click(s.node("update-pin-btn"))
    dialog = s.dialog("Parent Settings")
    equal(spaces(at_spi.description(dialog)),
          "Do you want to change your PIN? (Click Cancel to change your Security Questions instead.)",
          "the confirmation's description")
    s.focus_on(lambda n: at_spi.name(n) == "OK", "the confirmation's OK should have the focus")
    s.press("Return")
    equal(at_spi.description(s.dialog("PIN Length")), "Choose your PIN length:", "the radio question's description")
    s.focus_on(lambda n: at_spi.name(n) == "OK", "the radio question's OK should have the focus")
    s.press("Return")
    s.dialog("Create PIN")
    field = s.focus_on(lambda n: at_spi.role(n) == "password text", "the PIN field should have the focus")
    equal([at_spi.name(field), at_spi.description(field)], ["Create PIN Create a 4-digit PIN.", PIN_NOTE],
          "the PIN field's name and description")
    s.press("Escape")
    s.gone("Create PIN")


CHECKS = [
    login_prompt_is_a_dialog_described_by_its_message,
    student_picker_exposes_its_options_after_the_login_prompt,
    header_and_subjects_are_named_in_words,
    a_new_study_card_names_or_describes_where_the_focus_lands_and_its_verdict_is_announced,
    an_alert_is_described_by_its_message,
    group_labels_and_help_icons_reach_the_tree,
    the_card_lists_page_line_reaches_the_tree,
    drop_downs_expose_their_options_after_each_reload,
    the_report_holds_every_grade_and_time,
    the_pin_prompt_describes_its_field_by_the_pin_rule,
]

CTX = {}


class AccessibilityBus:
    """The accessibility bus of this session, started at once (the program finds it when it
    starts) and ended with its block."""

    def __enter__(self):
        self.process = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = at_spi.wait_until(self._address, step=0.1)
        check(started, "the accessibility bus did not start")
        return self

    @staticmethod
    def _address():
        # Asked without starting it: a call to the bus itself would have the session bus start a
        # launcher of its own while this one is still on its way.
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                              capture_output=True, text=True)
        return done.returncode == 0 and "boolean true" in done.stdout

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(timeout=x11.DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        return False


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    env = program.test_environment(os.environ["DISPLAY"])
    # The program reaches the accessibility bus through this run's session bus.
    env.pop("NO_AT_BRIDGE", None)
    env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    CTX.update({"build": build, "app": os.path.join(build, "native", "larkhollow-quizzender"), "env": env})
    tally = Tally()

    started = time.monotonic()
    home = program.DataHome()
    try:
        with AccessibilityBus():
            session = Session(home)
            try:
                for step in CHECKS:
                    if not run_reported(tally.report, step, session):
                        session.close_dialogs()
            finally:
                session.stop()
    except Exception as error:  # noqa: BLE001 - a session that did not start fails as a whole
        tally.report("the program on the accessibility bus", error)
    finally:
        home.remove()
    print(f"     ({time.monotonic() - started:.1f} s)", flush=True)
    print(tally.summary("accessibility"), flush=True)
    return 0 if tally.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
