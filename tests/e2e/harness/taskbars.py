"""Task bars as a user reads them: the entries that a desktop's own task bar shows.

icewm and fluxbox draw their own, and fvwm's default configuration runs
FvwmIconMan. lxpanel, tint2 and xfce4-panel are panels that a session
starts beside a plain window manager, each with a configuration of ours from
tests/e2e/panels that holds a task list alone, so that nothing else a panel can
show is counted as an entry.
"""

import os
import re
import shutil

from .atspi import pyatspi
from .processes import run_command
from .waiting import STARTUP_TIMEOUT, wait_until
from .xserver import HERE

PANEL_CONFIGS = os.path.join(HERE, "panels")


def _runs(flags):
    """(start, length) of each run of true values in a sequence."""
    runs, start = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            runs.append((start, i - start))
            start = None
    return runs


class Taskbar:
    """A desktop's task bar; entries() describes each entry it shows, one item per entry."""

    name = None

    def __init__(self, session):
        self.session = session

    def entries(self):
        raise NotImplementedError


class IcewmTaskbar(Taskbar):
    """icewm's own task bar: it gives each task button a child window of its "TaskPane"."""

    name = "icewm"

    def entries(self):
        tree = run_command(["xwininfo", "-root", "-tree"], self.session.env).decode(errors="replace")
        lines = tree.splitlines()
        for i, line in enumerate(lines):
            if '"TaskPane"' in line:
                indent = len(line) - len(line.lstrip())
                buttons = []
                for below in lines[i + 1:]:
                    depth = len(below) - len(below.lstrip())
                    if below.strip() and depth <= indent:
                        break
                    if re.match(r"\s+0x[0-9a-f]+ ", below) and depth == indent + 3:
                        buttons.append(below.strip())
                return buttons
        raise AssertionError("icewm shows no task bar")


class FluxboxToolbar(Taskbar):
    """fluxbox's own toolbar (role "fluxbox-toolbar"): each entry is a shown child window of its widest part, the icon bar.

    The buttons carry no names; each is described by its place on the screen.
    """

    name = "fluxbox"

    def entries(self):
        from Xlib import X
        x = self.session.x_connection()
        role = x.intern_atom("WM_WINDOW_ROLE")
        root = x.screen().root
        for child in root.query_tree().children:
            value = child.get_full_property(role, X.AnyPropertyType)
            if value is not None and bytes(value.value) == b"fluxbox-toolbar":
                iconbar = max(child.query_tree().children, key=lambda part: part.get_geometry().width)
                buttons = []
                for button in iconbar.query_tree().children:
                    if button.get_attributes().map_state == X.IsViewable:
                        at, size = root.translate_coords(button, 0, 0), button.get_geometry()
                        buttons.append(f"a button at x {at.x}, {size.width} px wide")
                return buttons
        raise AssertionError("fluxbox shows no toolbar")


class FvwmIconManager(Taskbar):
    """fvwm's FvwmIconMan, which its default configuration runs: it draws every entry in one window of its own,
    so each entry is a band of rows with something drawn on the list's background.
    """

    name = "FvwmIconMan"

    def window(self):
        x = self.session.x_connection()

        def find(window):
            for child in window.query_tree().children:
                if (child.get_wm_class() or ("", ""))[1] == "FvwmIconMan":
                    return child
                found = find(child)
                if found is not None:
                    return found
            return None
        return find(x.screen().root)

    def entries(self):
        manager = self.window()
        if manager is None:
            raise AssertionError("fvwm shows no FvwmIconMan")
        size = manager.get_geometry()
        origin = self.session.x_connection().screen().root.translate_coords(manager, 0, 0)
        image = self.session.screenshot((origin.x, origin.y, size.width, size.height))
        empty = bytes(image.pixel(image.width - 1, image.height - 1)) * image.width  # a row below the last entry
        drawn = [image.crop((0, row, image.width, 1)) != empty for row in range(image.height)]
        return [f"an entry at y {origin.y + start}, {length} px high" for start, length in _runs(drawn)]


class Panel(Taskbar):
    """A panel beside the window manager, started by the session with our configuration."""

    uses_xfconf = False  # whether it keeps its settings in xfconfd

    def __init__(self, session):
        super().__init__(session)
        self.proc = None

    def configure(self):
        """Puts the configuration where the panel reads it: before anything it needs is started."""

    def command(self):
        raise NotImplementedError

    def environment(self):
        return dict(self.session.env)

    def up(self):
        """Whether the panel shows its task list."""
        raise NotImplementedError

    def start(self):
        """Starts the panel once the window manager is up; returns once its task list shows."""
        if not shutil.which(self.command()[0]):
            raise RuntimeError(f"{self.command()[0]} is not installed: run script/bootstrap")
        self.proc = self.session.spawn(self.name, self.command(), self.environment())
        wait_until(lambda: self.proc.poll() is not None or self.up(), STARTUP_TIMEOUT,
                   f"{self.name} to show its task list")
        if self.proc.poll() is not None:
            raise RuntimeError(f"{self.name} ended at start with status {self.proc.returncode}")


class AccessiblePanel(Panel):
    """A GTK panel, read over the accessibility bus: a toggle button on the screen per task, named after its window."""

    def application(self):
        for app in pyatspi().Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.proc.pid:
                return app
        return None

    def up(self):
        app = self.application()
        return app is not None and app.childCount > 0

    def entries(self):
        pa = pyatspi()
        buttons = []

        def visit(accessible):
            for child in accessible:
                if child is None:
                    continue
                if child.getRole() == pa.ROLE_TOGGLE_BUTTON:
                    if child.getState().contains(pa.STATE_SHOWING):
                        buttons.append(child.name)
                else:
                    visit(child)
        app = self.application()
        if app is None:
            raise AssertionError(f"{self.name} is not on the accessibility bus")
        # What the bus library keeps of a panel read at start stays as it was: read it anew.
        app.clear_cache()
        visit(app)
        return buttons


class Lxpanel(AccessiblePanel):
    """LXDE's panel (GTK 2), on the accessibility bus through the GTK modules that a desktop session loads."""

    name = "lxpanel"
    PROFILE = "korvalin"

    def configure(self):
        panels = os.path.join(self.session.env["XDG_CONFIG_HOME"], "lxpanel", self.PROFILE, "panels")
        os.makedirs(panels)
        shutil.copy(os.path.join(PANEL_CONFIGS, "lxpanel"), os.path.join(panels, "panel"))

    def command(self):
        return ["lxpanel", "--profile", self.PROFILE]

    def environment(self):
        return dict(self.session.env, GTK_MODULES="gail:atk-bridge")


class XfcePanel(AccessiblePanel):
    """Xfce's panel (GTK 3, on the accessibility bus by itself); it reads its configuration from xfconfd."""

    name = "xfce4-panel"
    uses_xfconf = True

    def configure(self):
        channels = os.path.join(self.session.env["XDG_CONFIG_HOME"], "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channels, exist_ok=True)
        shutil.copy(os.path.join(PANEL_CONFIGS, "xfce4-panel.xml"), channels)

    def command(self):
        return ["xfce4-panel"]


class Tint2(Panel):
    """tint2, which is on no accessibility bus: its task buttons are counted on the screen.

    panels/tint2rc draws the panel in PANEL at RECT, and each button as a
    block of TASK with a gap of PANEL between two: a run of TASK across the
    panel's middle row is one button.
    """

    name = "tint2"
    RECT = (640, 0, 640, 30)  # x, y, width, height, as tint2rc places the panel
    TASK = (0xFF, 0x00, 0xFF)
    PANEL = (0x00, 0xFF, 0x00)

    def command(self):
        return ["tint2", "-c", os.path.join(PANEL_CONFIGS, "tint2rc")]

    def up(self):
        image = self.session.screenshot(self.RECT)
        return image.count(self.PANEL, (0, 0, image.width, image.height)) > image.width * image.height // 2

    def entries(self):
        image = self.session.screenshot(self.RECT)
        task = [image.pixel(x, image.height // 2) == self.TASK for x in range(image.width)]
        return [f"a button at x {self.RECT[0] + start}, {length} px wide" for start, length in _runs(task)]


PANELS = {panel.name: panel for panel in (Lxpanel, Tint2, XfcePanel)}

# The window managers that draw a task list of their own.
OWN_TASKBARS = {"icewm": IcewmTaskbar, "fluxbox": FluxboxToolbar, "fvwm": FvwmIconManager}
