"""Window tests of the channel between the page and the native side, through the WebDriver build:
every reply exact under tens of thousands of concurrent calls, the key order of every reply
record as the page sees it, texts holding a NUL, and messages nested too deep.

The replies the window must give are taken from the command host on the same database file:
it routes exactly as the window does, and its answer line holds the command layer's JSON text.
"""
import json
import os
import subprocess

from selenium.common.exceptions import WebDriverException

import program
from checks import Failure, check, equal
from program_driver import ProgramDriver


# The members of each reply record, in the order the page must see them.
KEY_ORDER = {
    "SettingsSummary": ["is_pin_set", "security_question_1", "security_question_2"],
    "Student": ["id", "name"],
    "Subject": ["id", "name", "is_published"],
    "Card": ["id", "question", "answer", "choices", "subject_id", "student_id"],
    "DashboardAttempt": ["id", "card_id", "is_correct", "submitted_answer", "timestamp", "question"],
}

TOO_DEEP = "invalid invocation: the message nests deeper than 128 levels of arrays and objects"


class CommandHost:
    """The command host on one database file, one request line at a time."""

    def __init__(self, binary, database):
        self.process = subprocess.Popen([binary, database], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.next_id = 0

    def line(self, cmd, args=None):
        """The raw answer line to one call."""
        self.next_id += 1
        request = {"id": self.next_id, "cmd": cmd, "args": {} if args is None else args}
        self.process.stdin.write(json.dumps(request).encode() + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().decode()
        if not answer.endswith("\n"):
            raise Failure(f"the command host ended: {self.process.stderr.read().decode()!r}")
        return answer[:-1]

    def reply_text(self, cmd, args=None):
        """The JSON text of a successful reply, exactly as the command layer wrote it."""
        answer = self.line(cmd, args)
        prefix = '{"id":%d,"ok":' % self.next_id
        check(answer.startswith(prefix) and answer.endswith("}"), f"{cmd} failed in the command host: {answer}")
        return answer[len(prefix):-1]

    def reply(self, cmd, args=None):
        return json.loads(self.reply_text(cmd, args))

    def error(self, cmd, args=None):
        answer = json.loads(self.line(cmd, args))
        check(list(answer) == ["id", "err"], f"{cmd} did not fail in the command host: {answer}")
        return answer["err"]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def seed(host):
    """Students, subjects, cards of both kinds and attempts, texts that need escaping included.
    Returns the id of the student whose cards and attempts are listed."""
    host.reply("setup_pin", {"pin": "2468", "q1": "First pet's name?", "a1": "Rex",
                             "q2": "Lieblingsfarbe / \u8272 \"quoted\"", "a2": "blau"})
    students = [host.reply("add_student", {"name": name})["id"]
                for name in ["Ada Lovelace", "Bj\u00f6rn \"B\" \\ / Ek", "Zo\u00eb\tTab", "\u0001Ctrl \u007f"]]
    subjects = [host.reply("add_subject", {"name": name})["id"]
                for name in ["Math", "Sprache \u00e4\u00f6\u00fc", "Science / Labs"]]
    for subject in subjects[:2]:
        host.reply("toggle_subject_publish", {"subjectId": subject, "isPublished": True})
    student = students[0]
    for i in range(12):
        card = {"studentId": student, "question": f"Question {i}: \"{i} + {i}\"?\n(line two)"}
        if i % 4 != 3:
            card["subjectId"] = subjects[i % 3]
        if i % 2 == 0:
            card["answer"] = f"{2 * i} \u00b1 0"
        else:
            card["choices"] = [f"*{2 * i}", f"{2 * i + 1}", "\u00bd"]
        host.reply("create_card", card)
    cards = host.reply("get_cards", {"studentId": student})
    for n, card in enumerate(cards[:8]):
        host.reply("save_attempt", {"studentId": student, "cardId": card["id"], "isCorrect": n % 3 != 0})
    host.reply("delete_card", {"id": cards[0]["id"]})  # its attempts stay, without a question
    return student


# The reads whose replies the window must give exactly; (command, args).
def reads(student):
    return [
        ("get_students", {}),
        ("get_settings", {}),
        ("get_subjects", {}),
        ("get_cards", {"studentId": student}),
        ("get_dashboard_data", {"studentId": student}),
        ("get_study_session", {"studentId": student}),
    ]


# Calls refused with an argument error that describes a text holding a NUL; (command, args).
NUL_ARGUMENT_ERRORS = [
    ("save_attempt", {"studentId": "s", "cardId": "c", "isCorrect": "yes\u0000no"}),
    ("verify_security_answer", {"questionNum": "1\u00002", "answer": "x"}),
    ("create_card", {"studentId": "s", "question": "q", "choices": "\u0000one\u0000"}),
]


class SeededWindow:
    """A data folder seeded through the command host, the replies the host gave, and then a
    WebDriver session on that folder (the host has ended: one program at a time opens the file)."""

    def __init__(self, ctx):
        self.home = program.DataHome()
        self.driver = None
        self.host = None
        try:
            os.makedirs(self.home.app_dir)
            self.host = CommandHost(os.path.join(ctx["build"], "native", "command-host"), self.home.database)
            self.student = seed(self.host)
            self.expected = {cmd: self.host.reply_text(cmd, args) for cmd, args in reads(self.student)}
            self.refusals = [self.host.error(cmd, args) for cmd, args in NUL_ARGUMENT_ERRORS]
            self.host.close()
            self.host = None
            self.driver = ProgramDriver(ctx["webdriver_app"], self.home.env(ctx["env"]))
            self.program_pid = self.driver.program_pid
        except Exception:
            self.close()
            raise

    def close(self):
        if self.driver is not None:
            self.driver.quit()
        if self.host is not None:
            self.host.close()
        self.home.remove()


INVOKE_TEXT_SCRIPT = """
const [cmd, args] = arguments;
const done = arguments[arguments.length - 1];
window.larkhollow.invoke(cmd, args).then(v => done({ok: JSON.stringify(v)}), e => done({err: String(e)}));
"""


def invoke_text(driver, cmd, args=None):
    """{"ok": the reply as JSON.stringify writes it} or {"err": the error text}."""
    return driver.run_async(INVOKE_TEXT_SCRIPT, cmd, {} if args is None else args)


def with_seeded_window(check_window):
    """A window test: `check_window(window)` on a freshly seeded data folder."""
    def test(ctx):
        window = SeededWindow(ctx)
        try:
            check_window(window)
        finally:
            window.close()
    test.__name__ = "test_" + check_window.__name__
    return test


# ---------------------------------------------------------------- under load

LOAD_SCRIPT = """
const [expected, calls, batches, size] = arguments;
const done = arguments[arguments.length - 1];
const started = Date.now();
const samples = [];
let answered = 0, wrong = 0;
(async () => {
  for (let b = 0; b < batches; b++) {
    const batch = [];
    for (let k = 0; k < size; k++) {
      const [cmd, args] = calls[(b * size + k) % calls.length];
      batch.push(window.larkhollow.invoke(cmd, args).then(
        reply => JSON.stringify(reply) === expected[cmd] ? null : {cmd, got: JSON.stringify(reply).slice(0, 300)},
        error => ({cmd, error: String(error).slice(0, 300)})));
    }
    for (const outcome of await Promise.all(batch)) {
      answered++;
      if (outcome === null) continue;
      wrong++;
      if (samples.length < 5) samples.push(outcome);
    }
  }
  done({answered, wrong, samples, seconds: (Date.now() - started) / 1000});
})();
"""


def tens_of_thousands_of_concurrent_calls_are_all_answered_exactly(window):
    batches, size = 3000, 20
    calls = reads(window.student)[:5]  # lists of every record kind, and the settings
    try:
        outcome = window.driver.run_async(LOAD_SCRIPT, window.expected, calls, batches, size, timeout=1800)
    except WebDriverException as error:
        state = "still running" if program.is_running(window.program_pid) else "no longer running"
        raise Failure(f"the calls did not finish ({error}); the program is {state}") from None
    equal(outcome["answered"], batches * size, "calls answered")
    check(outcome["wrong"] == 0,
          f"{outcome['wrong']} of {batches * size} replies were wrong, for example {outcome['samples']}")
    check(program.is_running(window.program_pid), "the program is no longer running")
    # ... and still answers, exactly.
    for cmd, args in calls:
        equal(invoke_text(window.driver, cmd, args), {"ok": window.expected[cmd]}, f"{cmd} after the load")
    print(f"     ({batches * size} calls in {outcome['seconds']:.1f} s)", flush=True)


# ---------------------------------------------------------------- as the page sees replies

KEYS_SCRIPT = """
const [calls, rounds] = arguments;
const done = arguments[arguments.length - 1];
(async () => {
  const seen = [];
  for (let r = 0; r < rounds; r++) {
    for (const [kind, cmd, args] of calls) {
      try {
        const reply = await window.larkhollow.invoke(cmd, args);
        const records = Array.isArray(reply) ? reply : [reply];
        seen.push({kind, cmd, text: JSON.stringify(reply), keys: records.map(record => Object.keys(record))});
      } catch (error) {
        seen.push({kind, cmd, error: String(error)});
      }
    }
  }
  done(seen);
})();
"""


def every_reply_record_arrives_with_its_keys_in_order(window):
    student = window.student
    kinds = {"get_settings": "SettingsSummary", "get_students": "Student", "get_subjects": "Subject",
             "get_cards": "Card", "get_study_session": "Card", "get_dashboard_data": "DashboardAttempt"}
    calls = [(kinds[cmd], cmd, args) for cmd, args in reads(student)]
    seen = window.driver.run_async(KEYS_SCRIPT, calls, 8, timeout=120)
    equal(len(seen), 8 * len(calls), "replies seen")
    for call in seen:
        check("error" not in call, f"{call['cmd']} failed: {call.get('error')}")
        check(call["keys"], f"{call['cmd']} gave no {call['kind']}")
        for keys in call["keys"]:
            equal(keys, KEY_ORDER[call["kind"]], f"members of a {call['kind']} from {call['cmd']}")
        equal(call["text"], window.expected[call["cmd"]], f"{call['cmd']} as the page sees it")
    # The single records of the two adds, and the lists that then hold them.
    added = window.driver.run_async(KEYS_SCRIPT, [("Student", "add_student", {"name": "Added"}),
                                                      ("Subject", "add_subject", {"name": "Added"}),
                                                      ("Student", "get_students", {}),
                                                      ("Subject", "get_subjects", {})], 3, timeout=120)
    for call in added:
        check("error" not in call, f"{call['cmd']} failed: {call.get('error')}")
        for keys in call["keys"]:
            equal(keys, KEY_ORDER[call["kind"]], f"members of a {call['kind']} from {call['cmd']}")


def texts_holding_a_nul_arrive_whole(window):
    driver = window.driver
    for name in ["get\u0000x", "get_students\u0000", "\u0000"]:
        equal(driver.invoke(name), {"err": f"Command {name} not found"}, f"not found: {name!r}")
    for name in ["plugin:window|close\u0000", "plugin:dia\u0000log|open"]:
        equal(driver.invoke(name), {"err": f"Command {name} not allowed by ACL"}, f"not allowed: {name!r}")
    # Argument errors describe the value received; the window's text is the command host's.
    for (cmd, args), text in zip(NUL_ARGUMENT_ERRORS, window.refusals):
        check("\\0" in text, f"the command host's description lost the NUL: {text!r}")
        equal(driver.invoke(cmd, args), {"err": text}, f"{cmd} refused")
    # A name holding NULs goes in and comes back whole, alone and in the list.
    name = "Nul\u0000in the \u0000middle\u0000"
    added = driver.invoke("add_student", {"name": name})
    check("ok" in added, f"add_student failed: {added}")
    equal(added["ok"]["name"], name, "the added student's name")
    listed = driver.invoke("get_students")["ok"]
    equal([s["name"] for s in listed if s["id"] == added["ok"]["id"]], [name], "the name in the list")
    # Every character below U+0020 survives the way there and back.
    controls = "".join(chr(c) for c in range(0x20))
    renamed = driver.invoke("update_student", {"id": added["ok"]["id"], "name": controls})
    equal(renamed, {"ok": None}, "rename to control characters")
    listed = driver.invoke("get_students")["ok"]
    equal([s["name"] for s in listed if s["id"] == added["ok"]["id"]], [controls], "the renamed student")


POST_SCRIPT = """
const [text] = arguments;
const done = arguments[arguments.length - 1];
window.webkit.messageHandlers.larkhollow.postMessage(text)
  .then(v => done({ok: v}), e => done({err: e.message}));
"""

# get_students with {"deep": arrays nested `depth` levels}, the reply as JSON.stringify writes it.
INVOKE_BUILT_SCRIPT = """
const [depth] = arguments;
const done = arguments[arguments.length - 1];
let deep = [];
for (let i = 1; i < depth; i++) deep = [deep];
window.larkhollow.invoke('get_students', {deep})
  .then(v => done({ok: JSON.stringify(v)}), e => done({err: String(e)}));
"""


def messages_nested_too_deep_are_refused(window):
    driver = window.driver
    students = invoke_text(driver, "get_students")
    check("ok" in students, f"get_students failed: {students}")
    million = 1_000_000
    deep_closed, deep_open = "[" * million + "]" * million, "[" * million
    envelope = '{"command":"get_students","args":%s}'
    refused = {"err": json.dumps(TOO_DEEP)}  # the channel carries the text JSON-encoded
    for what, text in [("args, closed", envelope % deep_closed),
                       ("args, unclosed", envelope % deep_open),
                       ("another member, closed", '{"command":"get_students","args":{},"x":%s}' % deep_closed),
                       ("another member, unclosed", '{"command":"get_students","x":%s' % deep_open),
                       ("the envelope, closed", deep_closed),
                       ("the envelope, unclosed", deep_open),
                       ("objects, closed", '{"a":' * million + "1" + "}" * million),
                       ("129 levels", envelope % ("[" * 128 + "]" * 128))]:
        equal(driver.run_async(POST_SCRIPT, text, timeout=120), refused, what)
    # 128 levels in all are read; brackets inside strings do not count. Without the bridge's
    # token the call is then refused by the router, as every forged call is.
    not_allowed = {"err": json.dumps("Command get_students not allowed by ACL")}
    for what, text in [("128 levels", envelope % ("[" * 127 + "]" * 127)),
                       ("brackets in a string", envelope % json.dumps("[" * million))]:
        equal(driver.run_async(POST_SCRIPT, text, timeout=120), not_allowed, what)
    # Through the page's invoke: the envelope is one level, so arguments of 127 levels pass.
    equal(driver.run_async(INVOKE_BUILT_SCRIPT, 126), students, "arguments of 127 levels")
    equal(driver.run_async(INVOKE_BUILT_SCRIPT, 127), {"err": TOO_DEEP}, "arguments of 128 levels")
    # Still running, still answering.
    check(program.is_running(window.program_pid), "the program is no longer running")
    equal(invoke_text(driver, "get_students"), students, "get_students afterwards")


TESTS = [
    with_seeded_window(tens_of_thousands_of_concurrent_calls_are_all_answered_exactly),
    with_seeded_window(every_reply_record_arrives_with_its_keys_in_order),
    with_seeded_window(texts_holding_a_nul_arrive_whole),
    with_seeded_window(messages_nested_too_deep_are_refused),
]
