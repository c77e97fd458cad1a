"""The test-only WebDriver build of the program, driven through WebKitWebDriver with Debian's
python3-selenium: one session per ProgramDriver, on the data folder its environment names."""
import os
import subprocess
import time

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.remote.webdriver import WebDriver
from selenium.webdriver.support.wait import WebDriverWait
from selenium.webdriver.webkitgtk.options import Options
from selenium.webdriver.webkitgtk.service import Service

import program
from x11 import DEADLINE, wait_until


class _DriverService(Service):
    """WebKitWebDriver under the tests' environment, its output discarded (it would only bury
    the tests' report). Its start waits for the driver's port until a generous deadline (the
    library's own start gives up after 30 s); its stop ends the driver without the library's
    shutdown request, killing it only when it has not ended by the deadline."""

    def __init__(self, env):
        super().__init__(env=env, log_path=os.devnull)

    def start(self):
        self._start_process(self.path)
        deadline = time.monotonic() + DEADLINE * 2
        while not self.is_connectable():
            if self.process.poll() is not None:
                raise WebDriverException(f"WebKitWebDriver ended with status {self.process.returncode}")
            if time.monotonic() > deadline:
                raise WebDriverException("WebKitWebDriver did not take its port")
            time.sleep(0.05)

    def stop(self):
        try:
            process = getattr(self, "process", None)
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(DEADLINE)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        finally:
            self.log_file.close()


class _Connection(RemoteConnection):
    """The HTTP side of the session, with a deadline for each request (the library's default is
    none). Every request opens its own connection, so a new deadline holds from the next one.
    The driver runs on this machine: no proxy from the environment stands in between."""

    def __init__(self, url):
        self.request_timeout = DEADLINE
        super().__init__(url, keep_alive=False, ignore_proxy=True)

    def get_timeout(self):
        return self.request_timeout


class ProgramDriver(WebDriver):
    """Starts WebKitWebDriver, opens one session on `binary` (which WebKitWebDriver starts with
    `env`), and ends both on quit(), also when used as a context manager."""

    def __init__(self, binary, env):
        options = Options()
        options.binary_location = binary
        # The program names itself in the session's capabilities; the library's default browser
        # name (MiniBrowser) would not match it.
        options.capabilities.pop("browserName", None)
        self.service = _DriverService(env)
        self.program_pid = None
        try:
            self.service.start()
            connection = _Connection(self.service.service_url)
            connection.request_timeout = DEADLINE * 2
            super().__init__(command_executor=connection, options=options)
            connection.request_timeout = DEADLINE
            self.program_pid = _started_program(self.service.process.pid, binary)
        except BaseException:
            self.quit()
            raise

    def run_async(self, script, *args, timeout=DEADLINE):
        """Runs `script` with a callback as its last argument (arguments[arguments.length - 1])
        and returns what it passed to the callback; the script may take `timeout` seconds."""
        self.set_script_timeout(timeout)
        connection = self.command_executor
        connection.request_timeout = timeout + DEADLINE
        try:
            return self.execute_async_script(script, *args)
        finally:
            connection.request_timeout = DEADLINE

    def invoke(self, command, args=None):
        """The page's window.larkhollow.invoke: {"ok": reply} or {"err": text}."""
        return self.run_async(
            "const done = arguments[arguments.length - 1];"
            "window.larkhollow.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v === undefined ? null : v}), e => done({err: e}));",
            command, args if args is not None else {})

    def wait_for(self, script, timeout=DEADLINE):
        """Runs `script` until it returns a truthy value, and returns that value."""
        return WebDriverWait(self, timeout, poll_frequency=0.05).until(
            lambda driver: driver.execute_script(script), f"timed out waiting for: {script}")

    def quit(self):
        """Ends the session, which closes the program, and then WebKitWebDriver. Returns once
        the program has ended, so that a next session on the same data folder reads all it left;
        raises if it has not ended by the deadline."""
        try:
            if getattr(self, "session_id", None) is not None:
                super().quit()
        except Exception:  # noqa: BLE001 - the driver is stopped below in any case
            pass
        finally:
            self.service.stop()
        if self.program_pid is not None and not wait_until(lambda: not program.is_running(self.program_pid),
                                                           step=0.05):
            raise WebDriverException(f"the program (pid {self.program_pid}) was still running "
                                     f"{DEADLINE:.0f} s after its session ended")


def _started_program(service_pid, binary):
    """The process id of the program that WebKitWebDriver started for the session."""
    pids = []
    for task in os.listdir(f"/proc/{service_pid}/task"):
        with open(f"/proc/{service_pid}/task/{task}/children") as f:
            pids += [int(pid) for pid in f.read().split()]
    mine = [pid for pid in pids if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(binary)]
    if len(mine) != 1:
        raise WebDriverException(f"expected one program under WebKitWebDriver, found {mine}")
    return mine[0]
