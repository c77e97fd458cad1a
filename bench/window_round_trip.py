#!/usr/bin/python3
"""The window's round trip as the page feels it, driven by lq_bench through standard input and
output: the WebDriver build of the program on the display that DISPLAY names (scripts/bench.sh
starts a private Xvfb with openbox), on the data folder given, and for every line "run" one call
of the page's invoke("get_dashboard_data") timed in the page from the call to its promise
resolving with the parsed list.

    window_round_trip.py BINARY DATA_HOME STUDENT_ID

Prints "ready" once the page can invoke, then for each "run" a line "MILLISECONDS ROWS"; ends at
the end of its input. A failure is printed as "error: TEXT" and ends it with status 1.
"""
import os
import sys
import time

from selenium import webdriver
from selenium.webdriver.webkitgtk.options import Options

# How long one step may take on a busy machine: a deadline, never a pause.
DEADLINE = 120.0

TIMED_CALL = """
const done = arguments[arguments.length - 1];
const started = performance.now();
window.larkhollow.invoke('get_dashboard_data', {studentId: arguments[0]}).then(
    list => done({ms: performance.now() - started, rows: list.length}),
    error => done({error: String(error)}));
"""


class ProgramOptions(Options):
    """The program is not MiniBrowser: no browserName, or the driver matches no capabilities."""

    def to_capabilities(self):
        capabilities = super().to_capabilities()
        capabilities.pop("browserName", None)
        return capabilities


def wait_until(driver, script):
    deadline = time.monotonic() + DEADLINE
    while not driver.execute_script(script):
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for: " + script)
        time.sleep(0.05)


def main():
    binary, data_home, student = sys.argv[1:4]
    if not os.path.isabs(data_home):
        # A relative XDG_DATA_HOME is ignored: the program would open the user's own data.
        print("error: the data folder must be an absolute path", flush=True)
        return 1
    if not os.environ.get("DISPLAY"):
        print("error: DISPLAY names no display (scripts/bench.sh starts one)", flush=True)
        return 1
    driver = None
    try:
        # No session bus, no accessibility bus; the program's data folder is the one given.
        for name in [n for n in os.environ if n.startswith("DBUS_SESSION_BUS")] + ["WAYLAND_DISPLAY"]:
            os.environ.pop(name, None)
        os.environ.update({"NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11",
                           "XDG_DATA_HOME": data_home})
        options = ProgramOptions()
        options.binary_location = binary
        driver = webdriver.WebKitGTK(options=options)
        driver.set_script_timeout(DEADLINE)
        wait_until(driver, "return document.readyState === 'complete' && !!window.larkhollow;")
        print("ready", flush=True)
        for line in sys.stdin:
            if line.strip() != "run":
                continue
            result = driver.execute_async_script(TIMED_CALL, student)
            if "error" in result:
                raise RuntimeError("get_dashboard_data failed in the window: " + result["error"])
            print(f"{result['ms']:.3f} {result['rows']}", flush=True)
    except Exception as error:  # reported to lq_bench, which prints it
        print(f"error: {error}", flush=True)
        return 1
    finally:
        if driver is not None:
            driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
