#!/usr/bin/env python3
"""Window tests: the real program under the test display, and its test-only WebDriver build.

Usage: run_tests.py BUILD_DIR     (DISPLAY must name a running X server with a window manager)
Prints one line per test and, last, "window: N passed, N failed" (the summary line that
scripts/suites/summary.sh writes for the shell scripts and that scripts/test.sh reads).
"""
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import axe_in_every_view  # noqa: E402
import bridge_tests  # noqa: E402
from checks import Tally, check, equal, run_reported  # noqa: E402
import everyday_use  # noqa: E402
import page_process  # noqa: E402
import printed_report  # noqa: E402
import program  # noqa: E402
import single_instance  # noqa: E402
import software_rendering  # noqa: E402
from program_driver import ProgramDriver  # noqa: E402
import x11  # noqa: E402

TITLE = "Larkhollow Lesson Quizzender"
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def user_version(path):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        return db.execute("PRAGMA user_version").fetchone()[0]


def wait_for_version(path, version, timeout=x11.DEADLINE):
    def ready():
        try:
            return os.path.exists(path) and user_version(path) == version
        except sqlite3.Error:
            return False
    return x11.wait_until(ready, timeout)


# ---------------------------------------------------------------- the real program

def start_real(ctx, home):
    return program.Program(ctx["app"], home.env(ctx["env"]))


def test_first_start_creates_the_database_and_a_maximized_titled_window(ctx):
    home = program.DataHome()
    app = start_real(ctx, home)
    try:
        window = x11.find_window(TITLE, alive=app.alive)
        check(window, f"no window titled {TITLE!r} (exit status {app.process.poll()})")
        equal(x11.window_name(window), TITLE, "window title")
        check(os.path.isdir(home.app_dir), "the data folder was not created")
        check(wait_for_version(home.database, 2), "larkhollow.db did not reach schema version 2")
        check(x11.wait_until(lambda: x11.is_maximized(window)), f"not maximized: {x11.wm_state(window)!r}")
        width, height = x11.geometry(window)
        screen_w, screen_h = x11.screen_size()
        check(width > 1024 and width >= screen_w - 10 and height > 768 and height >= screen_h - 60,
              f"maximized window is {width}x{height} on a {screen_w}x{screen_h} screen")
        # Closing the window ends the program normally. The key is pressed again while the
        # window is still there (a key that comes while a new window settles may be lost, as
        # press_until_gone says of the dialogs), and a window that stays and a program that
        # outlives its window fail with texts of their own.
        check(x11.press_until_gone(window, "alt+F4"), "the window did not close on alt+F4")
        status, _ = app.wait(x11.DEADLINE)
        equal(status, 0, "exit status after the window closed")
    finally:
        app.stop()
        home.remove()


def test_second_start_keeps_the_data(ctx):
    home = program.DataHome()
    try:
        app = start_real(ctx, home)
        try:
            check(wait_for_version(home.database, 2), "first start did not create the database")
        finally:
            app.stop()
        with sqlite3.connect(home.database) as db:
            db.execute("INSERT INTO students (id, display_name, grade_range) VALUES ('s-1', 'Kept', '')")
        app = start_real(ctx, home)
        try:
            check(x11.find_window(TITLE, alive=app.alive), "no window on the second start")
            check(wait_for_version(home.database, 2), "schema version changed")
        finally:
            app.stop()
        with sqlite3.connect(home.database) as db:
            rows = db.execute("SELECT id, display_name FROM students").fetchall()
        equal(rows, [("s-1", "Kept")], "students after the second start")
    finally:
        home.remove()


def expect_stop(ctx, home, message):
    app = start_real(ctx, home)
    try:
        status, err = app.wait(x11.DEADLINE)
        check(status is not None, "the program did not stop")
        check(status != 0, f"exit status {status}")
        lines = [line for line in err.splitlines() if line.startswith(message + ": ")]
        check(len(lines) == 1 and len(lines[0]) > len(message) + 2,
              f"expected one line {message!r} + ': ' + cause on stderr, got {err!r}")
    finally:
        app.stop()


def test_a_file_in_the_folders_place_stops_with_failed_to_create_app_data_dir(ctx):
    home = program.DataHome()
    try:
        with open(home.app_dir, "w") as f:
            f.write("not a folder")
        expect_stop(ctx, home, "Failed to create app data dir")
        check(os.path.isfile(home.app_dir), "the file in the folder's place was changed")
    finally:
        home.remove()


def test_a_non_database_file_stops_with_failed_to_run_migrations(ctx):
    home = program.DataHome()
    try:
        os.makedirs(home.app_dir)
        junk = b"this is not an SQLite database\n" * 64
        with open(home.database, "wb") as f:
            f.write(junk)
        expect_stop(ctx, home, "Failed to run migrations")
        with open(home.database, "rb") as f:
            equal(f.read(), junk, "contents of the non-database file")
    finally:
        home.remove()


def test_a_folder_in_the_database_files_place_stops_with_failed_to_open_database(ctx):
    home = program.DataHome()
    try:
        os.makedirs(home.database)
        expect_stop(ctx, home, "Failed to open database")
    finally:
        home.remove()


# ---------------------------------------------------------------- packaging

def test_install_puts_the_program_desktop_entry_and_icons_in_place(ctx):
    prefix = tempfile.mkdtemp(prefix="lq-install-")
    try:
        done = subprocess.run(["cmake", "--install", ctx["build"], "--prefix", prefix],
                              capture_output=True, text=True)
        equal(done.returncode, 0, f"cmake --install ({done.stderr.strip()})")
        binary = os.path.join(prefix, "bin", "larkhollow-quizzender")
        check(os.access(binary, os.X_OK), "the program is not installed as bin/larkhollow-quizzender")
        check(not os.path.exists(os.path.join(prefix, "bin", "larkhollow-quizzender-webdriver")),
              "the test-only build was installed")
        with open(os.path.join(prefix, "share", "applications", "com.larkhollow.quizzender.desktop")) as f:
            entry = f.read().splitlines()
        for line in ["[Desktop Entry]", "Type=Application", "Name=Larkhollow Lesson Quizzender",
                     "Exec=larkhollow-quizzender", "Icon=larkhollow-quizzender"]:
            check(line in entry, f"desktop entry lacks {line!r}")
        for size, source in [("16x16", "16x16.png"), ("24x24", "24x24.png"), ("32x32", "32x32.png"),
                             ("48x48", "48x48.png"), ("64x64", "64x64.png"), ("128x128", "128x128.png"),
                             ("256x256", "128x128@2x.png")]:
            installed = os.path.join(prefix, "share", "icons", "hicolor", size, "apps", "larkhollow-quizzender.png")
            with open(installed, "rb") as a, open(os.path.join(REPO, "native", "icons", source), "rb") as b:
                check(a.read() == b.read(), f"{installed} is not {source}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def test_icon_files_show_the_window_icon(ctx):
    icons = os.path.join(REPO, "native", "icons")
    with open(os.path.join(icons, "window-icon.rgba"), "rb") as f:
        rgba = f.read()
    equal(len(rgba), 4096, "window icon size")
    with open(os.path.join(icons, "icon.ico"), "rb") as f:
        ico = f.read()
    count = struct.unpack_from("<HHH", ico)[2]
    sizes = [ico[6 + 16 * i] or 256 for i in range(count)]
    equal(sizes, [32, 16, 24, 48, 64, 256], "icon.ico image sizes")
    for i in range(count):
        length, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        check(ico[offset:offset + 8] == b"\x89PNG\r\n\x1a\n", f"icon.ico image {i} is not a PNG")
        # The package's PNG file of that size (the window's and the desktop's) is the same image.
        name = "128x128@2x.png" if sizes[i] == 256 else f"{sizes[i]}x{sizes[i]}.png"
        with open(os.path.join(icons, name), "rb") as f:
            check(f.read() == ico[offset:offset + length], f"{name} differs from icon.ico's image of its size")
    for name, size in [("16x16.png", 16), ("24x24.png", 24), ("32x32.png", 32), ("48x48.png", 48),
                       ("64x64.png", 64), ("128x128.png", 128), ("128x128@2x.png", 256)]:
        with open(os.path.join(icons, name), "rb") as f:
            head = f.read(24)
        equal(struct.unpack(">II", head[16:24]), (size, size), f"{name} dimensions")
    with open(os.path.join(icons, "icon.icns"), "rb") as f:
        icns = f.read()
    check(icns[:4] == b"icns" and struct.unpack(">I", icns[4:8])[0] == len(icns), "icon.icns header")
    # The 32x32 PNG holds exactly the window icon's pixels.
    converted = subprocess.run(["convert", os.path.join(icons, "32x32.png"), "rgba:-"], capture_output=True)
    if converted.returncode == 0:
        check(converted.stdout == rgba, "32x32.png differs from the window icon")


def test_windows_resources_compile(ctx):
    windres = shutil.which("x86_64-w64-mingw32-windres")
    check(windres, "x86_64-w64-mingw32-windres is not installed (scripts/setup.sh installs it)")
    folder = os.path.join(REPO, "native", "windows")
    done = subprocess.run([windres, "--preprocessor=cpp", "-O", "rc", "larkhollow-quizzender.rc"],
                          cwd=folder, capture_output=True, text=True)
    equal(done.returncode, 0, f"windres ({done.stderr.strip()})")
    text = done.stdout
    check("32512 14 /* RT_GROUP_ICON */" in text, "no icon group 32512")
    equal(text.count("/* RT_ICON */"), 6, "images in the icon group")
    check("1 24 /* RT_MANIFEST */" in text, "no side-by-side manifest")
    for value in ['VALUE "CompanyName", "larkhollow"', 'VALUE "FileDescription", "Larkhollow Lesson Quizzender"',
                  'VALUE "FileVersion", "1.0.0"', 'VALUE "ProductName", "Larkhollow Lesson Quizzender"',
                  'VALUE "ProductVersion", "1.0.0"', 'BLOCK "000004b0"', "FILEVERSION 1, 0, 0, 0",
                  "PRODUCTVERSION 1, 0, 0, 0", "FILETYPE 0x1"]:
        check(value in text, f"version block lacks {value}")
    done = subprocess.run([windres, "--preprocessor=cpp", "-O", "coff", "-o", os.devnull,
                           "larkhollow-quizzender.rc"], cwd=folder, capture_output=True, text=True)
    equal(done.returncode, 0, f"windres to an object ({done.stderr.strip()})")


# ---------------------------------------------------------------- through WebDriver

def session(ctx, home):
    return ProgramDriver(ctx["webdriver_app"], home.env(ctx["env"]))


def test_through_webdriver(ctx):
    """One session on a fresh data folder, then a second one on the same folder."""
    home = program.DataHome()
    ctx["subtests"] = []
    try:
        # Leaving a session's block ends it and waits until its program has ended.
        with session(ctx, home) as driver:
            for sub in FIRST_SESSION:
                run_reported(ctx["report"], sub, ctx, driver, home)
        with session(ctx, home) as driver:
            for sub in SECOND_SESSION:
                run_reported(ctx["report"], sub, ctx, driver, home)
    finally:
        home.remove()


def sub_global_object_is_there_before_the_page_script(ctx, driver, home):
    shape = driver.execute_script("""
        const d = Object.getOwnPropertyDescriptor(window, 'larkhollow');
        const lh = window.larkhollow;
        return d && {configurable: d.configurable, writable: d.writable,
                     invoke: typeof lh.invoke, open: typeof lh.dialog.open, save: typeof lh.dialog.save,
                     message: typeof lh.dialog.message, ask: typeof lh.dialog.ask,
                     confirm: typeof lh.dialog.confirm};""")
    equal(shape, {"configurable": False, "writable": False, "invoke": "function", "open": "function",
                  "save": "function", "message": "function", "ask": "function", "confirm": "function"},
          "window.larkhollow")
    # The page's own script used the object while loading: with no PIN set, it asked get_settings
    # and opened its first-run welcome.
    title = driver.wait_for("""
        const m = document.getElementById('custom-modal'), t = document.getElementById('modal-title');
        return m && t && getComputedStyle(m).display !== 'none' && t.textContent;""")
    equal(title, "Welcome!", "the page's first-run modal")


def sub_command_round_trip(ctx, driver, home):
    name = "Ada \u00c5ngstr\u00f6m \U0001F600 \"quoted\" \\ back"
    added = driver.invoke("add_student", {"name": name})
    check("ok" in added, f"add_student failed: {added}")
    students = driver.invoke("get_students")
    check("ok" in students, f"get_students failed: {students}")
    equal([s["name"] for s in students["ok"]], [name], "student names")
    refused = driver.invoke("add_student", {})
    check(list(refused) == ["err"] and refused["err"].startswith("invalid args `name` for command `add_student`"),
          f"a missing argument: {refused}")


def sub_export_over_the_programs_own_files_is_refused(ctx, driver, home):
    link = os.path.join(home.path, "backup.json")
    os.symlink(home.database, link)
    lock = os.path.join(home.app_dir, "instance.lock")
    before = open(home.database, "rb").read()
    lock_before = open(lock, "rb").read()
    database = "this file is the program's own database; choose another file for the backup"
    own_data = "this file belongs to the program's own data; choose another file for the backup"
    for path, refusal in [(home.database, database), (link, database), (lock, own_data),
                          (home.database + "-journal", own_data), (home.database + "-wal", own_data)]:
        equal(driver.invoke("export_data", {"filePath": path}), {"err": refusal}, f"export over {path}")
    check(open(home.database, "rb").read() == before, "the database changed")
    check(open(lock, "rb").read() == lock_before, "the instance lock's note changed")
    check(not os.path.exists(home.database + "-journal") and not os.path.exists(home.database + "-wal"),
          "a file was made beside the database")
    check(os.path.islink(link), "the link to the database is gone")
    # The data folder moved while the program runs: its database by the folder's new name is
    # still the program's own.
    moved = home.app_dir + "-moved"
    os.rename(home.app_dir, moved)
    try:
        equal(driver.invoke("export_data", {"filePath": os.path.join(moved, "larkhollow.db")}),
              {"err": database}, "export over the database in the moved folder")
    finally:
        os.rename(moved, home.app_dir)
    check(open(home.database, "rb").read() == before, "the database changed in the moved folder")
    # The program goes on writing to its database.
    added = driver.invoke("add_student", {"name": "Grace"})
    check("ok" in added, f"add_student after the refused export: {added}")
    grace = [s["id"] for s in driver.invoke("get_students")["ok"] if s["name"] == "Grace"]
    check(len(grace) == 1, "the student added after the refused export is not there")
    check("ok" in driver.invoke("delete_student", {"id": grace[0]}), "delete_student after the refused export")


def sub_unknown_command_is_not_found(ctx, driver, home):
    for name in ["no_such_command", "plugin_dialog_open", ""]:
        equal(driver.invoke(name), {"err": f"Command {name} not found"}, name)


def sub_built_ins_off_the_list_are_refused(ctx, driver, home):
    for name in ["plugin:window|close", "plugin:window|set_title", "plugin:webview|print",
                 "plugin:app|app_hide", "plugin:dialog|ask", "plugin:unknown|thing"]:
        equal(driver.invoke(name), {"err": f"Command {name} not allowed by ACL"}, name)
    equal(driver.current_url, "app://localhost/index.html", "the window is still on the page")


def sub_invocations_not_sent_by_our_script_are_refused(ctx, driver, home):
    # The message channel itself, used from the top frame without the bridge's token.
    forged = driver.run_async("""
        const done = arguments[arguments.length - 1];
        window.webkit.messageHandlers.larkhollow
          .postMessage(JSON.stringify({command: 'get_students', args: {}}))
          .then(v => done({ok: v}), e => done({err: e.message}));""")
    # The channel carries error texts encoded as JSON strings; the bridge script decodes them.
    refused = json.dumps("Command get_students not allowed by ACL")
    equal(forged, {"err": refused}, "forged top-frame invocation")
    # A frame inside our page gets no global object, and its messages are refused.
    framed = driver.run_async("""
        const done = arguments[arguments.length - 1];
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        frame.onload = () => {
          const w = frame.contentWindow;
          const has = typeof w.larkhollow;
          w.webkit.messageHandlers.larkhollow
            .postMessage(JSON.stringify({command: 'get_students', args: {}}))
            .then(v => done({has, ok: v}), e => done({has, err: e.message}));
        };
        frame.src = 'app://localhost/frame.html';
        document.body.appendChild(frame);""")
    equal(framed, {"has": "undefined", "err": refused}, "framed invocation")


def sub_navigation_off_the_local_origin_is_refused(ctx, driver, home):
    for target in ["https://example.com/", "about:blank", "data:text/html,<p>x</p>", "file:///etc/hostname",
                   "app://elsewhere/index.html"]:
        driver.execute_script("window.__stay = 1; location.href = arguments[0];", target)
        # The window decides a navigation as soon as the page asks; a call through the bridge,
        # sent after the navigation began, is answered only after that decision.
        check("ok" in driver.invoke("get_students"), "the bridge stopped answering")
        state = driver.execute_script("return [location.href, window.__stay === 1];")
        equal(state, ["app://localhost/index.html", True], f"after navigating to {target}")
    opened = driver.execute_script("return window.open('https://example.com/') === null;")
    check(opened, "window.open gave a window")


def sub_embedded_pages_are_served_with_their_types(ctx, driver, home):
    files = {"/index.html": ("text/html", "src/index.html"), "/css/styles.css": ("text/css", "src/css/styles.css"),
             "/js/main.js": ("text/javascript", "src/js/main.js"), "/no/such/file.txt": ("text/html", "src/index.html"),
             "/": ("text/html", "src/index.html")}
    for path, (mime, source) in files.items():
        got = driver.run_async("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(async r => done({status: r.status, type: r.headers.get('Content-Type'),
                                                     body: await r.text()}),
                                     e => done({error: String(e)}));""", path)
        with open(os.path.join(REPO, source), encoding="utf-8") as f:
            expected = f.read()
        equal((got.get("status"), got.get("type")), (200, mime), f"status and type of {path}")
        check(got.get("body") == expected, f"body of {path} differs from {source}")


class DialogDriver:
    """Answers the next native dialog titled `title` with `keys` (run beside a pending invoke)."""

    def __init__(self, title, actions):
        self.error = None
        self.thread = threading.Thread(target=self._run, args=(title, actions), daemon=True)
        self.thread.start()

    def _run(self, title, actions):
        try:
            window = x11.find_window(title)
            if not window:
                self.error = f"no dialog titled {title!r} appeared"
                return
            # Each action first makes the dialog the active window (and waits until it is); the
            # last one answers the dialog and is repeated until the dialog has gone.
            for action in actions[:-1]:
                if action.startswith("type:"):
                    if not x11.activate(window):
                        raise RuntimeError(f"dialog {title!r} did not become active")
                    x11.type_text(action[5:])
                else:
                    x11.key(window, action)
            if not x11.press_until_gone(window, actions[-1]):
                self.error = f"dialog {title!r} did not close on {actions[-1]}"
        except Exception as error:  # noqa: BLE001
            self.error = repr(error)

    def join(self):
        self.thread.join(x11.DEADLINE * 2)
        check(not self.thread.is_alive(), "the dialog driver did not finish")
        check(self.error is None, self.error or "")


def dialog_call(driver, script, title, actions):
    helper = DialogDriver(title, actions)
    result = driver.run_async("const done = arguments[arguments.length - 1];" + script,
                                  timeout=x11.DEADLINE * 2)
    helper.join()
    return result


def sub_file_dialogs_answer_a_path_or_null(ctx, driver, home):
    folder = tempfile.mkdtemp(prefix="lq-dialog-", dir=home.path)
    chosen = os.path.join(folder, "backup.json")
    with open(chosen, "w") as f:
        f.write("{}")
    then = ".then(v => done({ok: v}), e => done({err: e}));"
    options = "{multiple: false, filters: [{name: 'JSON', extensions: ['json']}]}"
    equal(dialog_call(driver, f"window.larkhollow.dialog.open({options})" + then, "Open File", ["Escape"]),
          {"ok": None}, "cancelled open dialog")
    equal(dialog_call(driver, f"window.larkhollow.dialog.open({options})" + then, "Open File",
                      ["ctrl+l", "type:" + chosen, "Return"]),
          {"ok": chosen}, "open dialog")
    target = os.path.join(folder, "Larkhollow Lessons - Backup - 3-3-2025 - 2.07pm.json")
    save = ("window.larkhollow.dialog.save({filters: [{name: 'JSON', extensions: ['json']}], defaultPath: "
            + json.dumps(target) + "})" + then)
    equal(dialog_call(driver, save, "Save File", ["Return"]), {"ok": target}, "save dialog")
    frozen = driver.execute_script("""const o = {defaultPath: 'x.json'}; window.larkhollow.dialog.save(o);
                               return Object.isFrozen(o);""")
    check(frozen, "save did not freeze its options")
    x11_window = x11.find_window("Save File")
    check(x11_window, "the second save dialog did not open")
    check(x11.press_until_gone(x11_window, "Escape"), "the second save dialog did not close")


def sub_message_dialogs_answer_yes_or_no(ctx, driver, home):
    then = ".then(v => done({ok: v}), e => done({err: e}));"
    equal(dialog_call(driver, "window.larkhollow.dialog.confirm('Proceed?', {title: 'Confirm Test'})" + then,
                      "Confirm Test", ["Return"]), {"ok": True}, "confirm with OK")
    equal(dialog_call(driver, "window.larkhollow.dialog.ask('Really?', {title: 'Ask Test'})" + then,
                      "Ask Test", ["Escape"]), {"ok": False}, "ask dismissed")
    equal(driver.invoke("plugin:dialog|message", {"title": 5}),
          {"err": "invalid args `message` for command `message`: expected a string"}, "message without text")


def sub_store_the_theme(ctx, driver, home):
    driver.execute_script("localStorage.setItem('theme', 'dark');")
    equal(driver.execute_script("return localStorage.getItem('theme');"), "dark", "theme right after storing")


def sub_theme_and_data_survive_a_restart(ctx, driver, home):
    equal(driver.execute_script("return localStorage.getItem('theme');"), "dark", "theme after a restart")
    students = driver.invoke("get_students")
    check("ok" in students and len(students["ok"]) == 1, f"students after a restart: {students}")


FIRST_SESSION = [
    sub_global_object_is_there_before_the_page_script,
    sub_command_round_trip,
    sub_export_over_the_programs_own_files_is_refused,
    sub_unknown_command_is_not_found,
    sub_built_ins_off_the_list_are_refused,
    sub_invocations_not_sent_by_our_script_are_refused,
    sub_navigation_off_the_local_origin_is_refused,
    sub_embedded_pages_are_served_with_their_types,
    sub_file_dialogs_answer_a_path_or_null,
    sub_message_dialogs_answer_yes_or_no,
    sub_store_the_theme,
]
SECOND_SESSION = [sub_theme_and_data_survive_a_restart]

TESTS = [
    test_first_start_creates_the_database_and_a_maximized_titled_window,
    test_second_start_keeps_the_data,
    test_a_file_in_the_folders_place_stops_with_failed_to_create_app_data_dir,
    test_a_non_database_file_stops_with_failed_to_run_migrations,
    test_a_folder_in_the_database_files_place_stops_with_failed_to_open_database,
    test_install_puts_the_program_desktop_entry_and_icons_in_place,
    test_icon_files_show_the_window_icon,
    test_windows_resources_compile,
    test_through_webdriver,
    *bridge_tests.TESTS,
    *single_instance.TESTS,
    *page_process.TESTS,
    *everyday_use.TESTS,
    *axe_in_every_view.TESTS,
    *printed_report.TESTS,
    *software_rendering.TESTS,
]

# Tests that report each of their checks by name, and not themselves.
REPORTING_BY_PART = {test_through_webdriver, *everyday_use.TESTS,
                     software_rendering.test_the_page_looks_as_it_should_without_opengl}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build"))
    ctx = {
        "build": build,
        "app": os.path.join(build, "native", "larkhollow-quizzender"),
        "webdriver_app": os.path.join(build, "native", "larkhollow-quizzender-webdriver"),
        "env": program.test_environment(os.environ["DISPLAY"]),
    }
    tally = Tally()
    ctx["report"] = tally.report
    only = set(sys.argv[2:])
    for test in TESTS:
        if only and test.__name__ not in only:
            continue
        started = time.monotonic()
        try:
            test(ctx)
            if test not in REPORTING_BY_PART:
                tally.report(test.__name__, None)
        except Exception as error:  # noqa: BLE001
            tally.report(test.__name__, error)
        print(f"     ({time.monotonic() - started:.1f} s)", flush=True)
    print(tally.summary("window"), flush=True)
    return 0 if tally.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
