"""Starting the real program with its own data folder and watching it."""
import os
import shutil
import subprocess
import tempfile
import time


def test_environment(display):
    """The environment of every program the tests start: our display, no session bus."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("DBUS_SESSION_BUS")}
    env.update({"DISPLAY": display, "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11"})
    env.pop("WAYLAND_DISPLAY", None)
    return env


class DataHome:
    """A temporary XDG_DATA_HOME, removed afterwards."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="lq-window-")
        self.app_dir = os.path.join(self.path, "com.larkhollow.quizzender")
        self.database = os.path.join(self.app_dir, "larkhollow.db")

    def env(self, base):
        env = dict(base)
        env["XDG_DATA_HOME"] = self.path
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


NOBODY = 65534


def hand_to_nobody(home):
    """Makes `home` (a DataHome) the user nobody's, for a program started as that user."""
    os.chmod(home.path, 0o755)
    os.chown(home.path, NOBODY, NOBODY)


class Program:
    """The program under test, started in the background; as the user nobody when `as_nobody`
    (which needs root), with its home in the data home; in the folder `cwd` when given."""

    def __init__(self, binary, env, as_nobody=False, cwd=None):
        command = [binary]
        if as_nobody:
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", binary]
            env = dict(env)
            env["HOME"] = env["XDG_DATA_HOME"]
        self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def alive(self):
        return self.process.poll() is None

    def wait(self, timeout):
        """(exit status, standard error), or (None, None) when it is still running."""
        try:
            _, err = self.process.communicate(timeout=timeout)
            return self.process.returncode, err.decode(errors="replace")
        except subprocess.TimeoutExpired:
            return None, None

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.communicate()


def is_running(pid):
    """True while process `pid` exists and has not ended (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except FileNotFoundError:
        return False


def wait_for_file(path, timeout=60.0):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True
