"""A small WebDriver client over raw HTTP for WebKitWebDriver (W3C protocol)."""
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(Exception):
    pass


# How long one step may take on a fresh, busy machine; a deadline, never a pause.
DEADLINE = 60.0


class Driver:
    """Starts WebKitWebDriver, opens one session on `binary`, and ends both on close()."""

    def __init__(self, binary, env, timeout=DEADLINE * 2):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.service = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session = None
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline or self.service.poll() is not None:
                    self.service.kill()
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.05)
        try:
            caps = {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
            reply = self._request("POST", "/session", caps, timeout=timeout)
            self.session = reply["value"]["sessionId"]
        except Exception:
            self.service.kill()
            self.service.wait()
            raise

    def _request(self, method, path, body=None, timeout=DEADLINE):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}")
        except urllib.error.HTTPError as e:
            payload = e.read()
            try:
                value = json.loads(payload).get("value", {})
            except ValueError:
                value = {"message": payload.decode(errors="replace")}
            raise WebDriverError(f"{value.get('error')}: {value.get('message')}") from None

    def _session(self, method, path, body=None, timeout=DEADLINE):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)["value"]

    def execute(self, script, *args):
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=DEADLINE):
        """Runs `script` with a callback as its last argument (arguments[arguments.length - 1])."""
        self._session("POST", "/timeouts", {"script": int(timeout * 1000)})
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)},
                             timeout=timeout + 10)

    def invoke(self, command, args=None):
        """The page's window.larkhollow.invoke: {"ok": reply} or {"err": text}."""
        return self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.larkhollow.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v === undefined ? null : v}), e => done({err: e}));",
            command, args if args is not None else {})

    def url(self):
        return self._session("GET", "/url")

    def navigate(self, url):
        return self._session("POST", "/url", {"url": url})

    def wait_for(self, script, timeout=DEADLINE):
        """Polls a script until it returns a truthy value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.execute(script)
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for: {script}")
            time.sleep(0.05)

    def close(self):
        try:
            if self.session:
                # Ending the session closes the program; a next session on the same data
                # folder reads what it left.
                self._request("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        finally:
            self.service.terminate()
            try:
                self.service.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()
