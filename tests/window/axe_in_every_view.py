"""axe-core in the real window, in every view of the page and in both themes: no critical or
serious finding, other than the contrast of the colours that the page is given (its two colour
sets, and the half opacity of the student's subjects during a study pass).

Runs in the test-only WebDriver build on a seeded data folder (everyday_use's); the views are
reached as a user reaches them, the keys that answer the modal through the X server.
Registered in run_tests.py's TESTS; the test takes the shared context `ctx`.
"""
import everyday_use
import program
from checks import check, equal
from program_driver import ProgramDriver

# The colours of the two colour sets, and the white of the buttons' text and of the paper.
PALETTE = {
    "#e2e8f0", "#f1f5f9", "#ffffff", "#1e293b", "#64748b", "#f8fafc", "#cbd5e1", "#3b82f6", "#2563eb",
    "#ef4444", "#dc2626", "#f59e0b", "#d97706", "#10b981", "#059669",
    "#121212", "#1e1e1e", "#242424", "#2d2d2d", "#e0e0e0", "#94a3b8", "#383838", "#555555", "#444444",
    "#0088ff", "#0066cc", "#16a34a", "#15803d",
}

# axe's critical and serious findings: [rule, [[the element, its foreground, its background, whether
# it stands in a subject item that a study pass has locked]]].
# A change of theme or of view fades colours in over a few tenths of a second, and the pointer's
# hover (which the engine updates after a layout, on a timer of its own) can start a fade at any
# time: while axe runs, transitions are off, so each colour is the one it ends at.
FINDINGS = """
  const done = arguments[arguments.length - 1];
  const still = document.createElement('style');
  still.textContent = '*, *::before, *::after { transition: none !important; animation: none !important; }';
  document.head.appendChild(still);
  const finish = (found) => { still.remove(); done(found); };
  axe.run(document).then(
    (result) => finish(result.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
      .map((v) => [v.id, v.nodes.map((n) => {
        const data = (n.any.find((c) => c.data && c.data.fgColor) || {}).data || {};
        const element = document.querySelector(n.target.join(' '));
        return [n.target.join(' '), data.fgColor || '', data.bgColor || '',
                !!element && element.closest('.is-locked') !== null];
      })])),
    (error) => finish([['axe failed', [[String(error), '', '', false]]]]));"""


def prescribed_contrast(node):
    _, foreground, background, locked = node
    return locked or (foreground in PALETTE and background in PALETTE)


def serious_findings(window):
    """The critical and serious findings on the page as it is now, without the prescribed colours'
    contrast."""
    everyday_use.load_axe(window)
    left = []
    for rule, nodes in window.driver.run_async(FINDINGS):
        kept = [node for node in nodes if not (rule == "color-contrast" and prescribed_contrast(node))]
        if kept:
            left.append([rule, kept])
    return left


def expect_none(window, findings, view):
    found = serious_findings(window)
    if found:
        findings.append((view, found))


def study_views(window, findings, theme):
    """A pass over the second student's three cards: a true/false and a multiple-choice card (the
    warning of an unanswered one, the result), then the card with a typed answer."""
    everyday_use.enter_student_mode(window)
    everyday_use.choose_student(window, window.second)
    expect_none(window, findings, f"{theme}: student mode")
    everyday_use.start_a_pass_over(window, window.subjects[0])
    warned = False
    for number in range(len(everyday_use.STUDY_CARDS)):
        question = window.wait(everyday_use.FOCUS_IN_CARD, f"the focus in card {number + 1}")
        card = next(c for c in everyday_use.STUDY_CARDS if c["question"] == question)
        kind = "a typed answer" if "answer" in card else "choices"
        expect_none(window, findings, f"{theme}: a study card with {kind}")
        if "answer" in card:
            window.js("document.getElementById('study-answer-input').value = arguments[0];", card["answer"])
        else:
            if not warned:
                # Return before a pick: the warning, whose OK gives the focus back to the first choice.
                window.key("Return")
                window.wait("return isModalOpen() && document.activeElement.id === 'modal-ok-btn';", "the warning")
                expect_none(window, findings, f"{theme}: the warning over a study card")
                window.key("Return")
                window.wait(everyday_use.FOCUS_IN_CARD.replace("const card", "if (isModalOpen()) return null;"
                                                               " const card"), "the warning closed")
                warned = True
            window.key("space")
            window.wait("return document.querySelector('#study-choices-area .selected') !== null;", "the first choice")
        window.key("Return")
        window.wait("return document.activeElement.id === 'next-card-btn';", "the card graded")
        expect_none(window, findings, f"{theme}: a graded study card")
        window.key("Return")
    window.wait("return document.getElementById('study-session-view').style.display === 'none';", "the pass ended")
    everyday_use.choose_student(window, window.student)


def parent_views(window, findings, theme):
    everyday_use.enter_parent_mode(window)
    expect_none(window, findings, f"{theme}: parent mode")
    window.js("showCardEditor();")
    for kind in ["text", "multiple_choice", "true_false"]:
        window.js("const t = document.getElementById('card-type-select'); t.value = arguments[0];"
                  "t.dispatchEvent(new Event('change'));", kind)
        window.wait("return document.getElementById('card-editor-view').style.display !== 'none';", "the editor")
        expect_none(window, findings, f"{theme}: the editor for {kind}")
    window.js("cancelEdit();")
    everyday_use.focus(window, "open-dashboard-btn")
    window.key("Return")
    window.wait("return document.getElementById('dashboard-modal').style.display === 'flex' &&"
                "document.querySelectorAll('#dashboard-data .dashboard-item').length > 0;", "the report")
    expect_none(window, findings, f"{theme}: the report")
    everyday_use.focus(window, "filter-incorrect-toggle")
    window.key("space")
    window.wait("return document.body.classList.contains('filter-incorrect');", "only the wrong answers")
    expect_none(window, findings, f"{theme}: the report with only the wrong answers")
    window.key("space")
    everyday_use.focus(window, "clear-stats-btn")
    window.key("Return")
    window.wait("return isModalOpen() && document.activeElement.id === 'modal-ok-btn';", "the Clear Stats confirmation")
    expect_none(window, findings, f"{theme}: a confirmation over the report")
    window.key("Escape")
    window.wait("return !isModalOpen();", "the confirmation cancelled")
    window.js("closeDashboard();")
    everyday_use.focus(window, "update-pin-btn")
    window.key("Return")
    window.wait("return document.getElementById('modal-title').textContent === 'Parent Settings';", "Parent Settings")
    window.key("Return")
    window.wait("return document.getElementById('modal-title').textContent === 'PIN Length';", "the PIN length")
    expect_none(window, findings, f"{theme}: a question with radio buttons")
    window.key("Return")
    window.wait("return document.getElementById('modal-title').textContent === 'Create PIN' &&"
                "document.activeElement.id === 'modal-input';", "the PIN prompt")
    expect_none(window, findings, f"{theme}: the PIN prompt")
    window.key("Escape")
    window.wait("return !isModalOpen();", "the PIN prompt cancelled")
    for width, height in [(700, 700), (500, 400)]:
        window.size(width, height)
        expect_none(window, findings, f"{theme}: parent mode at {width}x{height}")
    window.size(1280, 800)


def test_axe_finds_nothing_serious_in_any_view(ctx):
    home = program.DataHome()
    try:
        with ProgramDriver(ctx["webdriver_app"], home.env(ctx["env"])) as driver:
            window = everyday_use.Window(driver)
            # The first start, before any PIN is set: the welcome.
            window.wait("return document.getElementById('modal-title').textContent === 'Welcome!';", "the welcome")
            findings = []
            expect_none(window, findings, "the first start's welcome")
            everyday_use.setup(window)
            window.size(1280, 800)
            for theme in ["light", "dark"]:
                if window.js("return localStorage.getItem('theme');") != theme:
                    window.js("toggleTheme();")
                equal(window.js("return document.body.classList.contains('dark-mode');"), theme == "dark", "the theme")
                window.js("loginFlow();")
                window.wait("return document.getElementById('modal-title').textContent === 'Drillwise' &&"
                            "document.activeElement.id === 'modal-input';", "the login prompt")
                expect_none(window, findings, f"{theme}: the login prompt")
                window.key("Escape")
                window.wait("return !isModalOpen() && currentMode === 'student';", "student mode")
                study_views(window, findings, theme)
                parent_views(window, findings, theme)
            check(not findings, "critical or serious findings:\n" + "\n".join(
                f"  {view}: {found}" for view, found in findings))
    finally:
        home.remove()


TESTS = [test_axe_finds_nothing_serious_in_any_view]
