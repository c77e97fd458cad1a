#!/usr/bin/env python3
"""A long run of the window's busiest views under load, counting how often the page's web process
ends. Run by hand (it is not part of the test command), under an X display with a window manager:

    source scripts/xvfb.sh; start_display soak
    NO_AT_BRIDGE=1 /usr/bin/python3 bench/window_soak.py build 20

for 20 minutes with the test-only WebDriver build in build/native (a second argument after the
minutes names another WebDriver build of the program). Over and over it opens the progress report
of a student with thousands of answers and turns the wheel through it, filters it, switches the
theme, opens the themed modal over the report, points at the help icons, makes the window smaller
and larger, and studies whole passes of cards, while two busy loops keep the processors loaded. It
counts the web process's ends twice: in the kernel log (a crash is a line "segfault" or "traps:"
naming one of the web processes the run saw) and as the program's own recovery (the page found
loaded again). It also notes every thread name that the web processes had, and the threads that
draw with OpenGL among them (the engine's GPU painting workers, its compositor, Mesa's llvmpipe).
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "window"))
import bridge_tests  # noqa: E402
import page_process  # noqa: E402
import program  # noqa: E402
import x11  # noqa: E402
from program_driver import ProgramDriver  # noqa: E402

TITLE = "Larkhollow Lesson Quizzender"
ATTEMPTS = 3000
# The thread names of OpenGL work in a web process (the kernel keeps 15 bytes of a name, and the
# engine keeps a long name's end).
OPENGL_THREAD = re.compile(r"GPU|Compositor|llvmpipe")


def seed(build, home):
    """A PIN; Ann with two published subjects of ten cards each (six with choices, four typed) and
    ATTEMPTS answers."""
    page_process.set_the_pin({"build": build}, home)
    host = bridge_tests.CommandHost(os.path.join(build, "native", "command-host"), home.database)
    student = host.reply("add_student", {"name": "Ann"})["id"]
    subjects = []
    for name in ["Maths", "Words"]:
        subject = host.reply("add_subject", {"name": name})["id"]
        host.reply("toggle_subject_publish", {"subjectId": subject, "isPublished": True})
        subjects.append(subject)
        for i in range(10):
            card = {"studentId": student, "subjectId": subject, "question": f"{name} question {i}?"}
            card.update({"choices": [f"*Right {i}", f"Wrong {i}", f"Other {i}"]} if i < 6 else {"answer": f"a{i}"})
            host.reply("create_card", card)
    cards = [c["id"] for c in host.reply("get_cards", {"studentId": student})]
    for i in range(ATTEMPTS):
        host.reply("save_attempt", {"studentId": student, "cardId": cards[i % len(cards)], "isCorrect": i % 3 != 0})
    host.close()
    return student, subjects


def kernel_log():
    done = subprocess.run(["dmesg"], capture_output=True, text=True)
    return done.stdout.splitlines() if done.returncode == 0 else None


# A crash as the kernel logs it: "NAME[TID]: segfault at ..." or "traps: NAME[TID] ...", with
# the id of the thread that crashed.
CRASH = re.compile(r"(?:traps: )?(\S+)\[(\d+)\]:? (?:segfault|trap|general protection)")


def crashes_in(lines, tasks):
    """The crash lines among `lines`: those of the tasks (thread ids) in `tasks`, and the others."""
    ours, others = [], []
    for line in lines:
        match = CRASH.search(line)
        if match:
            (ours if int(match.group(2)) in tasks else others).append(line)
    return ours, others


class Soak:
    def __init__(self, build, binary, minutes):
        self.build, self.binary, self.minutes = build, binary, minutes
        self.home = program.DataHome()
        self.student, self.subjects = seed(build, self.home)
        self.env = self.home.env(program.test_environment(os.environ["DISPLAY"]))
        self.web_pids, self.tasks, self.threads, self.opengl_threads = set(), set(), set(), set()
        self.reloads = self.program_ends = self.rounds = 0
        self.driver = None
        self.mark = 0

    # ------------------------------------------------------------ the session and its page

    def start(self):
        self.driver = ProgramDriver(self.binary, self.env)
        self.window = x11.find_window(TITLE)
        self.log_in()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, script, timeout=x11.DEADLINE):
        return self.driver.wait_for(script, timeout)

    def log_in(self):
        """Through the login prompt with the PIN, into parent mode, with Ann chosen; marks the page."""
        self.wait("const t = document.getElementById('modal-title');"
                  "return t && t.textContent === 'Drillwise' && document.activeElement.id === 'modal-input';")
        self.js("document.getElementById('modal-input').value = arguments[0];"
                "document.getElementById('modal-ok-btn').click();", page_process.PIN)
        self.wait("return currentMode === 'parent' && document.getElementById('student-select').options.length > 1;")
        self.choose_student()
        self.mark += 1
        self.js("window.soakMark = arguments[0];", self.mark)

    def choose_student(self):
        self.js("const s = document.getElementById('student-select'); s.value = arguments[0];"
                "s.dispatchEvent(new Event('change'));", self.student)
        self.wait(f"return currentStudentId === {self.student!r};")

    def page_came_back(self):
        """True (after logging in again) when the page was loaded again since it was marked."""
        if self.js("return window.soakMark;") == self.mark:
            return False
        self.reloads += 1
        print(f"  the page was loaded again (round {self.rounds})", flush=True)
        self.log_in()
        return True

    def look_at_the_web_processes(self):
        for pid in page_process.web_processes(self.driver.program_pid):
            self.web_pids.add(pid)
            try:
                tasks = os.listdir(f"/proc/{pid}/task")
                names = {open(f"/proc/{pid}/task/{t}/comm").read().strip() for t in tasks}
            except OSError:
                continue
            self.tasks |= {int(t) for t in tasks}
            self.threads |= names
            self.opengl_threads |= {n for n in names if OPENGL_THREAD.search(n)}

    # ------------------------------------------------------------ the views

    def wheel(self, point, button, turns):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(int(point[0])), str(int(point[1]))])
        subprocess.run(["xdotool", "click", "--repeat", str(turns), "--delay", "30", button])

    def report(self):
        self.js("enterParentMode();")
        self.wait("return currentMode === 'parent';")
        self.choose_student()
        self.js("openDashboard();")
        drawn = "document.querySelectorAll('#dashboard-data .dashboard-item').length"
        self.wait(f"return dashboardAttempts.length >= {ATTEMPTS} && {drawn} === dashboardAttempts.length;")
        everything = self.js("return dashboardAttempts.length;")
        x11.activate(self.window)
        box = self.js("const r = document.querySelector('.dashboard-modal-content').getBoundingClientRect();"
                      "return [r.left + r.width / 2, r.top + r.height / 2];")
        self.wheel(box, "5", 40)
        self.js("document.getElementById('filter-incorrect-toggle').click();")
        self.wheel(box, "4", 20)
        self.js("document.getElementById('filter-incorrect-toggle').click();")
        select = "document.getElementById('dashboard-subject-filter')"
        self.js(f"{select}.value = arguments[0]; {select}.dispatchEvent(new Event('change'));", self.subjects[0])
        self.wait(f"return dashboardAttempts.length < {everything} && {drawn} === dashboardAttempts.length;")
        self.js("toggleTheme();")
        self.wheel(box, "5", 20)
        self.js("toggleTheme();")
        self.js("closeDashboard();")

    def themes(self):
        for _ in range(4):
            self.js("toggleTheme();")
            time.sleep(0.35)

    def overlays(self):
        """The themed modal over the report, again and again, the theme switching under them, and
        the pointer over the parent bar's help icons (whose tips fade in)."""
        self.js("enterParentMode();")
        self.wait("return currentMode === 'parent';")
        self.js("openDashboard();")
        for _ in range(3):
            self.js("showAlert('Soak', 'Over the report.');")
            self.wait("return isModalOpen();")
            self.js("toggleTheme();")
            time.sleep(0.35)
            self.js("document.getElementById('modal-ok-btn').click();")
            self.wait("return !isModalOpen();")
        self.js("closeDashboard();")
        icons = self.js("return Array.from(document.querySelectorAll('.tooltip-icon')).map((e) => {"
                        "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });")
        for point in icons:
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(int(point[0])), str(int(point[1]))])
            time.sleep(0.25)

    def sizes(self):
        """The window made smaller and larger, down to the narrow layout, and maximized again."""
        for width, height in [(1024, 768), (900, 700), (700, 600), (1200, 850)]:
            self.driver.set_window_size(width, height)
            self.wait(f"return innerWidth === {width} && innerHeight === {height};")
            self.wheel((width // 2, height - 100), "5", 10)
        self.driver.maximize_window()

    def study(self, subject):
        self.js("enterStudentMode();")
        self.wait("return currentMode === 'student';")
        self.choose_student()
        self.js("filterCardsBySubject(arguments[0]);", subject)
        self.wait("return document.getElementById('start-study-btn').offsetParent !== null;")
        self.js("startStudySession();")
        for _ in range(40):
            state = self.wait("return typeof studyState === 'object' && studyState.stage !== 'graded' &&"
                              "document.getElementById('study-question').textContent !== '' &&"
                              "[studyState.typedAnswer, document.getElementById('study-session-view').offsetParent !== null];")
            if not state[1]:
                break
            if state[0]:
                self.js("document.getElementById('study-answer-input').value = 'a1';")
            else:
                self.js("document.querySelectorAll('#study-choices-area .choice-btn')[1].click();")
            self.js("checkAnswer();")
            self.wait("return studyState.stage === 'graded';")
            self.js("nextCard();")
            if self.js("return document.getElementById('study-session-view').offsetParent === null;"):
                break
        # The pass's closing messages.
        for _ in range(3):
            if not self.js("return isModalOpen();"):
                break
            self.js("document.getElementById('modal-ok-btn').click();")
            time.sleep(0.2)

    def round(self):
        self.report()
        self.look_at_the_web_processes()
        self.themes()
        self.overlays()
        self.sizes()
        self.look_at_the_web_processes()
        for subject in self.subjects:
            self.study(subject)
            self.look_at_the_web_processes()

    # ------------------------------------------------------------ the run

    def run(self):
        load = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(2)]
        log_before = kernel_log()
        deadline = time.monotonic() + self.minutes * 60
        started = time.monotonic()
        try:
            self.start()
            while time.monotonic() < deadline:
                try:
                    self.look_at_the_web_processes()
                    self.round()
                    self.rounds += 1
                    self.page_came_back()
                except Exception as error:  # noqa: BLE001 - an end of the page or of the program
                    if self.driver is not None and program.is_running(self.driver.program_pid):
                        try:
                            if self.page_came_back():
                                continue
                        except Exception:  # noqa: BLE001
                            pass
                        print(f"  round {self.rounds} failed: {type(error).__name__}: {error}", flush=True)
                        self.driver.quit()
                    else:
                        self.program_ends += 1
                        print(f"  the program ended (round {self.rounds})", flush=True)
                        try:
                            self.driver.quit()
                        except Exception:  # noqa: BLE001
                            pass
                    self.start()
        finally:
            if self.driver is not None:
                try:
                    self.driver.quit()
                except Exception:  # noqa: BLE001
                    pass
            for busy in load:
                busy.kill()
                busy.wait()
            self.home.remove()
        log_after = kernel_log()
        minutes = (time.monotonic() - started) / 60
        print(f"soak: {self.rounds} rounds in {minutes:.1f} min, {len(self.web_pids)} web processes")
        print(f"soak: the page loaded again {self.reloads} times, the program ended {self.program_ends} times")
        if log_before is None or log_after is None:
            print("soak: the kernel log cannot be read here")
        else:
            ours, others = crashes_in(log_after[len(log_before):], self.tasks)
            print(f"soak: {len(ours)} crashes of the web process in the kernel log")
            for line in ours:
                print("  " + line)
            if others:
                print(f"soak: {len(others)} crashes of other processes meanwhile (not counted):")
                for line in others:
                    print("  " + line)
        print(f"soak: OpenGL threads seen in the web process: {sorted(self.opengl_threads) or 'none'}")
        print(f"soak: every thread name seen there: {sorted(self.threads)}")


def main():
    build = os.path.abspath(sys.argv[1])
    minutes = float(sys.argv[2])
    binary = sys.argv[3] if len(sys.argv) > 3 else os.path.join(build, "native", "larkhollow-quizzender-webdriver")
    Soak(build, os.path.abspath(binary), minutes).run()


if __name__ == "__main__":
    main()
