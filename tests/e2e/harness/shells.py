"""GNOME Shell and KDE's KWin for the end-to-end tests: the compositors of the
two desktops most people run, headless, with the program through their
Xwayland or natively on Qt's Wayland platform; what both sessions share.

Both run as root without logind, each in the run's own mount and network
namespace (run.py --own-namespace): they pick their Xwayland display
themselves, found here as the display their Xwayland child was started on.
The program is started as a user of that desktop starts it:
XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP, WAYLAND_DISPLAY, and DISPLAY
for the Xwayland rows (the program picks X11 itself then), or
QT_QPA_PLATFORM=wayland for the native rows. Widgets are read over the
accessibility bus; windows, task lists and input go through the compositor:
gnomeshell.GnomeSession and kwin.KwinSession.
"""

import glob
import os
import re
import time

import harness

from . import compositors

# The window a compositor shows, as the test reads it from the compositor.
# rect: (x, y, w, h) of the window as shown; parent: the id of the window it is
# transient for, or None; modal: whether the compositor handles it as a modal
# dialog (None: the compositor's list does not say).


class ShellWindow:
    def __init__(self, id, pid, title, active, minimised, maximised, rect, parent, modal):
        self.id, self.pid, self.title = id, pid, title
        self.active, self.minimised, self.maximised = active, minimised, maximised
        self.rect, self.parent, self.modal = tuple(rect), parent, modal

    def __eq__(self, other):
        return isinstance(other, ShellWindow) and other.id == self.id

    def __hash__(self):
        return hash(self.id)

    def __repr__(self):
        flags = [f for f, on in (("active", self.active), ("minimised", self.minimised),
                                 ("maximised", self.maximised), ("modal", self.modal)) if on]
        return f"<{self.title!r} {self.rect} {' '.join(flags)}{' parent ' + str(self.parent) if self.parent else ''}>"

    def contains(self, other):
        """Whether the other window lies wholly within this one on the screen."""
        x, y, w, h = self.rect
        ox, oy, ow, oh = other.rect
        return x <= ox and y <= oy and ox + ow <= x + w and oy + oh <= y + h


class XwaylandDisplay:
    """What harness.Window and xdotool read and drive Xwayland with: its environment and display."""

    def __init__(self, env, display):
        self.env, self.display = env, display


def xwayland_display(compositor):
    """The display (":N") of the Xwayland that a compositor process started, once its socket is there."""
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) != compositor.pid:
                continue
            with open(stat.replace("stat", "cmdline"), "rb") as f:
                argv = f.read().split(b"\0")
        except (OSError, IndexError, ValueError):
            continue
        if os.path.basename(argv[0].decode()) == "Xwayland":
            display = next((a.decode() for a in argv[1:] if re.fullmatch(rb":\d+", a)), None)
            if display and os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                return display
    return None


class ShellSession(harness.Session):
    """A desktop's compositor; native: the program on Qt's Wayland platform, else on X11 through Xwayland.

    A subclass starts the compositor (start_compositor) and reads and drives it.
    The Xvfb that harness.Session starts is left unused.
    """

    desktop = None  # XDG_CURRENT_DESKTOP
    socket = None  # the compositor's Wayland socket name

    def __init__(self, native):
        super().__init__(window_manager=None)
        self.native = native
        self.compositor = None
        self.xwayland = None  # an env and display that harness.Window and xdotool read Xwayland with

    def start(self):
        super().start()
        self.shell_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.shell_env.update(XDG_CURRENT_DESKTOP=self.desktop, XDG_SESSION_TYPE="wayland")
        self.start_compositor()
        display = harness.wait_until(lambda: xwayland_display(self.compositor), harness.STARTUP_TIMEOUT,
                                     f"{self.desktop}'s Xwayland")
        env = dict(self.shell_env, DISPLAY=display)
        auth = self.xauthority()
        if auth:
            env["XAUTHORITY"] = auth
        self.xwayland = XwaylandDisplay(env, display)

    def xauthority(self):
        return None

    def launch(self, path=None, args=()):
        path = path or self.program_path
        env = dict(self.shell_env, WAYLAND_DISPLAY=self.socket, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if self.native:
            env["QT_QPA_PLATFORM"] = "wayland"
        else:
            env.update(self.xwayland.env)  # DISPLAY set: the program picks X11 itself
        program = compositors.WaylandProgram(self, path, env, args)
        self.programs.append(program)
        return program

    def screenshot(self, rect=None):
        raise RuntimeError(f"the test reads no screen of {self.desktop}'s compositor")

    def other_client(self, title="Drugi program"):
        """Another program's window (xmessage on Xwayland); returns it once the compositor shows it.

        Found by its title: xmessage sets no _NET_WM_PID, which KWin reads the process from.
        """
        self.spawn("other-client", ["xmessage", "-title", title, "Drugi program na ekranu"], self.xwayland.env)
        return harness.wait_until(lambda: next((w for w in self.windows() if w.title == title), None),
                                  harness.STARTUP_TIMEOUT, "the other client's window to be shown")

    def program_windows(self, program):
        return [w for w in self.windows() if w.pid == program.pid]

    def main_window(self, program):
        return next((w for w in self.program_windows(program) if w.parent is None), None)

    def notice_windows(self, program):
        return [w for w in self.program_windows(program) if w.parent is not None]

    def key(self, *keys):
        """Presses and releases keys in turn: "Return", "super+Up"."""
        for key in keys:
            self.press(key.split("+"))
            time.sleep(0.03)
