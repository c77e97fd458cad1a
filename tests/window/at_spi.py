"""The real program's accessibility tree and events as a screen reader receives them: read with
Debian's pyatspi from the accessibility bus of the session that the tests run in.

Every wait here is for a condition of the tree or of the events, up to the tests' deadline; the
events that come in the meantime are taken from the bus while waiting.
"""
import time

import pyatspi
from gi.repository import GLib

from x11 import DEADLINE

# The name under which the program registers on the accessibility bus.
APPLICATION = "com.larkhollow.quizzender"


def _pump():
    """Hands the events that have come from the bus to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_until(predicate, timeout=DEADLINE, step=0.05):
    """The first truthy value of `predicate` (tried again every `step` seconds, taking the bus's
    events in between), or its last value at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        _pump()
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def application(timeout=DEADLINE):
    """The program's application object on the bus, once it has registered; None at the deadline."""
    def registered():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == APPLICATION:
                    return app
            except GLib.GError:
                continue
        return None
    return wait_until(registered, timeout, step=0.2)


def _read(node, reading, nothing, also=()):
    """`reading(node)`, or `nothing` where there is no node or the tree no longer holds it (and
    where `reading` raises one of `also`)."""
    if node is None:
        return nothing
    try:
        return reading(node)
    except (GLib.GError, RuntimeError, *also):
        return nothing


def attributes(node):
    """The node's object attributes (among them the element's `id` and `tag`, and `container-live`
    inside a live region)."""
    return _read(node, lambda n: dict(pair.split(":", 1) for pair in n.getAttributes() if ":" in pair), {})


def role(node):
    return _read(node, lambda n: n.getRoleName(), "")


def name(node):
    return _read(node, lambda n: n.name or "", "")


def description(node):
    return _read(node, lambda n: n.description or "", "")


def text(node):
    """The text that the node itself holds (an embedded object stands as U+FFFC)."""
    def whole(n):
        content = n.queryText()
        return content.getText(0, content.characterCount)
    return _read(node, whole, "", also=(NotImplementedError,))


def states(node):
    return _read(node, lambda n: {pyatspi.stateToString(state) for state in n.getState().getStates()}, set())


def children(node):
    if node is None:
        return []
    try:
        count = node.childCount
    except (GLib.GError, RuntimeError):
        return []
    found = []
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except (GLib.GError, RuntimeError):
            continue
        if child is not None:
            found.append(child)
    return found


def walk(node):
    """The node and everything under it, depth first in document order."""
    stack = [node] if node is not None else []
    while stack:
        current = stack.pop()
        yield current
        stack.extend(reversed(children(current)))


def find(root, predicate):
    return next((node for node in walk(root) if predicate(node)), None)


def find_all(root, predicate):
    return [node for node in walk(root) if predicate(node)]


def by_id(root, element_id):
    """The node of the page's element with this id, or None while the tree holds none."""
    return find(root, lambda node: attributes(node).get("id") == element_id)


def by_role(root, role_name, node_name=None):
    return find(root, lambda node: role(node) == role_name and (node_name is None or name(node) == node_name))


def focused(root):
    """The node that has the focus, or None."""
    return find(root, lambda node: "focused" in states(node) and role(node) not in ("document web", "scroll pane"))


def centre(node):
    """The node's middle on the screen, (x, y)."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def describe(node):
    """A short account of a node for failure texts."""
    if node is None:
        return "nothing"
    return (f"{role(node)} {name(node)!r} (description {description(node)!r}, text {text(node)!r}, "
            f"id {attributes(node).get('id', '')!r})")


class ChildrenAdded:
    """Records, from its start to its end, every node added to the tree of the program (the event
    object:children-changed:add): the added node's role and text, and its new parent's role, id
    and live setting, which is what a screen reader acts on. Use it as a context manager."""

    EVENT = "object:children-changed:add"

    def __init__(self):
        self.seen = []

    def _on_event(self, event):
        source = event.source
        try:
            app = source.getApplication()
            if app is None or app.name != APPLICATION:
                return
        except (GLib.GError, RuntimeError):
            return
        child = event.any_data if hasattr(event.any_data, "getRoleName") else None
        source_attributes = attributes(source)
        self.seen.append({
            "source_role": role(source),
            "source_id": source_attributes.get("id", ""),
            "live": source_attributes.get("container-live", ""),
            "child_role": role(child) if child is not None else "",
            "child_text": text(child) if child is not None else "",
        })

    def __enter__(self):
        pyatspi.Registry.registerEventListener(self._on_event, self.EVENT)
        _pump()
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._on_event, self.EVENT)
        return False

    def wait_for(self, predicate, timeout=DEADLINE):
        """The first recorded addition that passes `predicate`, waiting for it up to the deadline;
        None when none came."""
        return wait_until(lambda: next((seen for seen in self.seen if predicate(seen)), None), timeout)
