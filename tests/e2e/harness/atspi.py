"""The accessibility bus (AT-SPI through pyatspi): the program's widgets as a
screen reader sees them."""

import os
import warnings

# pyatspi's own calls into libatspi are deprecated there; they still work.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
warnings.filterwarnings("ignore", category=ImportWarning)

_pyatspi = None


def pyatspi():
    """The pyatspi module, loaded on first use: only once the run has its private bus."""
    global _pyatspi
    if _pyatspi is None:
        if "KORVALIN_E2E_PRIVATE_BUS" not in os.environ:
            raise RuntimeError("call harness.ensure_private_bus() before reading the accessibility bus")
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            import pyatspi as module
        except ImportError as e:
            raise RuntimeError("pyatspi is missing: run with Debian's /usr/bin/python3 "
                               "after script/bootstrap") from e
        _pyatspi = module
    return _pyatspi


class Widget:
    """One accessible object of the program (a cell, a button, a label, a notice's text)."""

    def __init__(self, accessible):
        self.acc = accessible

    def __repr__(self):
        try:
            return f"<{self.acc.getRoleName()} {self.name!r} at {self.extents()}>"
        except Exception:
            return "<gone>"

    @property
    def role(self):
        # The enum, not the name: AT-SPI 2.56 (Debian 13) names a push button "button".
        return self.acc.getRole()

    @property
    def name(self):
        return self.acc.name or ""

    def children(self):
        return [Widget(c) for c in self.acc if c is not None]

    def extents(self):
        """(x, y, w, h) on the screen."""
        pa = pyatspi()
        e = self.acc.queryComponent().getExtents(pa.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def centre(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def has_state(self, state):
        try:
            return self.acc.getState().contains(state)
        except Exception:
            return False

    @property
    def focused(self):
        return self.has_state(pyatspi().STATE_FOCUSED)

    @property
    def showing(self):
        return self.has_state(pyatspi().STATE_SHOWING)

    @property
    def text(self):
        """What the widget shows as text: its Text interface, else its accessible name."""
        try:
            t = self.acc.queryText()
            return t.getText(0, -1)
        except NotImplementedError:
            return self.name
