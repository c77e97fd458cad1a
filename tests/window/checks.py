"""The window tests' checks: a failed one raises Failure with what was expected and found."""
import traceback


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


class Tally:
    """Counts the checks reported by name, with a line for each: "ok" or "FAIL" and why (and the
    traceback of an error that is not a failed check)."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def report(self, name, error):
        if error is None:
            self.passed += 1
            print(f"ok   {name}", flush=True)
        else:
            self.failed += 1
            print(f"FAIL {name}: {error}", flush=True)
            if not isinstance(error, Failure):
                traceback.print_exception(type(error), error, error.__traceback__)

    def summary(self, suite):
        return f"{suite}: {self.passed} passed, {self.failed} failed"


def run_reported(report, step, *args):
    """Runs `step(*args)` and reports it by its function's name; answers whether it passed."""
    try:
        step(*args)
    except Exception as error:  # noqa: BLE001 - every failure is reported by name
        report(step.__name__, error)
        return False
    report(step.__name__, None)
    return True
