"""GNOME Shell and KDE's KWin for the end-to-end tests: the compositors of the
two desktops most people run, headless, with the program through their
Xwayland or natively on Qt's Wayland platform.

Both run as root without logind, each in the run's own mount and network
namespace (run.py --own-namespace): they pick their Xwayland display
themselves, found here as the display their Xwayland child was started on.
The program is started as a user of that desktop starts it:
XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP, WAYLAND_DISPLAY, and DISPLAY
for the Xwayland rows (the program picks X11 itself then), or
QT_QPA_PLATFORM=wayland for the native rows. Widgets are read over the
accessibility bus; windows, task lists and input go through the compositor:

GnomeSession: gnome-shell --wayland --headless. Its windows and its own window
lists (the window switcher's, the overview's) are read through
org.gnome.Shell.Eval, which an extension of ours opens (unsafe mode); keys
and the pointer come from mutter's remote-desktop interface.

KwinSession: kwin_wayland --virtual. Its window list, read as Plasma's task
manager reads it, and the input come from kwinclient (tests/e2e/kwinclient.cpp),
which KWin lets speak its protocols because a desktop file names it.
"""

import glob
import json
import os
import re
import shutil
import subprocess
import time

import compositors
import harness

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


# ---------------------------------------------------------------------------
# GNOME Shell

SHELL_EXTENSION = "korvalin-e2e@korvalin"
EXTENSION_METADATA = {"uuid": SHELL_EXTENSION, "name": "KORVALIN e2e",
                      "description": "Opens org.gnome.Shell.Eval for the end-to-end tests", "shell-version": ["43"]}
EXTENSION_CODE = """\
function init() {
    return {enable() { global.context.unsafe_mode = true; }, disable() {}};
}
"""
SHELL_SETTINGS = f"""\
[org/gnome/shell]
enabled-extensions=['{SHELL_EXTENSION}']
"""
KEYSYMS = {"Return": 0xff0d, "Escape": 0xff1b, "space": 0x20, "Tab": 0xff09, "Up": 0xff52,
           "Shift_L": 0xffe1, "super": 0xffeb, "alt": 0xffe9, "F4": 0xffc1}
BTN_LEFT = 0x110
META_MODAL_DIALOG = 4  # MetaWindowType

# Every window of the desktop, as JSON. The window switcher's list is the
# shell's own (altTab.getWindows); the overview shows a window by its own rule
# (Workspace._isOverviewWindow), attached dialogs within their parent.
WINDOWS_JS = """
global.display.list_all_windows().filter(w => w.get_pid() > 0 && !w.is_override_redirect()).map(w => {
    const r = w.get_frame_rect(), p = w.get_transient_for();
    return {id: w.get_id(), pid: w.get_pid(), title: w.get_title(), active: w.has_focus(),
            minimised: w.minimized, maximised: w.get_maximized() != 0, rect: [r.x, r.y, r.width, r.height],
            parent: p ? p.get_id() : null, modal: w.get_window_type() == %d, attached: w.is_attached_dialog()};
})
""" % META_MODAL_DIALOG
TASK_LISTS_JS = """
(() => {
    const overview = imports.ui.workspace.Workspace.prototype._isOverviewWindow;
    const entries = ws => ws.filter(w => w.get_pid() > 0).map(w => w.get_title());
    return {
        "the window switcher": entries(imports.ui.altTab.getWindows(null)),
        "the overview": entries(global.display.list_all_windows().filter(
            w => !w.is_override_redirect() && overview(w) && !w.is_attached_dialog())),
    };
})()
"""


class GnomeSession(ShellSession):
    desktop = "GNOME"
    socket = "korvalin-gnome"

    def start_compositor(self):
        for tool in ("gnome-shell", "Xwayland", "dbus-daemon"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is not installed: run script/bootstrap")
        # gnome-shell wants a system bus; a second daemon serves, with nothing on it.
        system_bus = os.path.join(self.tmp, "system-bus")
        self.spawn("system-bus", ["dbus-daemon", "--session", "--nofork", f"--address=unix:path={system_bus}"],
                   self.shell_env)
        harness.wait_until(lambda: os.path.exists(system_bus), harness.STARTUP_TIMEOUT, "the system bus")
        extension = os.path.join(self.env["XDG_DATA_HOME"], "gnome-shell", "extensions", SHELL_EXTENSION)
        os.makedirs(extension)
        with open(os.path.join(extension, "metadata.json"), "w") as f:
            json.dump(EXTENSION_METADATA, f)
        with open(os.path.join(extension, "extension.js"), "w") as f:
            f.write(EXTENSION_CODE)
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(SHELL_SETTINGS)
        env = dict(self.shell_env, GSETTINGS_BACKEND="keyfile", DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={system_bus}")
        self.compositor = self.spawn("gnome-shell", [
            "gnome-shell", "--wayland", "--headless", "--virtual-monitor", "{}x{}".format(*self.screen),
            f"--wayland-display={self.socket}"], env)
        from gi.repository import Gio
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)

        def evaluates():
            if self.compositor.poll() is not None:
                raise RuntimeError(f"gnome-shell ended at start with status {self.compositor.returncode}")
            try:
                return self.eval("global.context.unsafe_mode") is True
            except Exception:
                return False
        harness.wait_until(evaluates, harness.STARTUP_TIMEOUT, "gnome-shell to answer org.gnome.Shell.Eval", 0.2)
        self.remote = self.call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                "CreateSession", service="org.gnome.Mutter.RemoteDesktop")[0]
        self.remote_call("Start")
        # mutter drops a new device's first key; GNOME starts in the overview, which holds the keyboard.
        self.key("Shift_L", "Escape")
        harness.wait_until(lambda: self.eval("!Main.overview.visible && !Main.overview.animationInProgress"),
                           harness.STARTUP_TIMEOUT, "GNOME to leave the overview", 0.1)

    def xauthority(self):
        found = glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], ".mutter-Xwaylandauth.*"))
        return found[0] if found else None

    # -- D-Bus

    def call(self, path, interface, method, args=None, service="org.gnome.Shell"):
        from gi.repository import Gio
        reply = self.bus.call_sync(service, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack() if reply is not None else ()

    def eval(self, js):
        from gi.repository import GLib
        ok, out = self.call("/org/gnome/Shell", "org.gnome.Shell", "Eval", GLib.Variant("(s)", (js,)))
        if not ok:
            raise RuntimeError(f"gnome-shell could not evaluate {js!r}: {out}")
        return json.loads(out) if out else None

    def remote_call(self, method, signature=None, *args):
        from gi.repository import GLib
        return self.call(self.remote, "org.gnome.Mutter.RemoteDesktop.Session", method,
                         GLib.Variant(signature, args) if signature else None, service="org.gnome.Mutter.RemoteDesktop")

    # -- windows

    def windows(self):
        return [ShellWindow(**{k: v for k, v in w.items() if k != "attached"}) for w in self.eval(WINDOWS_JS)]

    def attached(self, window):
        """Whether mutter attaches the window to its parent as a modal dialog."""
        return any(w["attached"] for w in self.eval(WINDOWS_JS) if w["id"] == window.id)

    def task_lists(self):
        """What each of GNOME's window lists shows: the titles of its entries, by list."""
        return self.eval(TASK_LISTS_JS)

    def stacking(self):
        """The windows' ids, bottom to top."""
        return self.eval("global.display.sort_windows_by_stacking(global.display.list_all_windows())"
                         ".map(w => w.get_id())")

    def _act(self, window, js):
        self.eval(f"(() => {{ const w = global.display.list_all_windows().find(w => w.get_id() == {window.id});"
                  f" {js}; return true; }})()")

    def activate(self, window):
        """As the dash, the overview and the window switcher activate a window."""
        self._act(window, "w.activate(global.get_current_time())")

    def minimise(self, window):
        self._act(window, "w.minimize()")

    def maximise(self, window):
        """A maximise request, as the title bar's double click asks it."""
        self._act(window, "w.maximize(imports.gi.Meta.MaximizeFlags.BOTH)")

    def close(self, window):
        """As the close button of the title bar, the overview and the dash's menu ask."""
        self._act(window, "w.delete(global.get_current_time())")

    maximise_key = "super+Up"

    # -- input

    def press(self, names):
        syms = [KEYSYMS.get(n, KEYSYMS.get(n.capitalize())) for n in names]
        for sym in syms:
            self.remote_call("NotifyKeyboardKeysym", "(ub)", sym, True)
        for sym in reversed(syms):
            self.remote_call("NotifyKeyboardKeysym", "(ub)", sym, False)

    def click(self, x, y, button=1, repeat=1):
        """A left click at a point of the screen, the pointer moved there by relative motions."""
        for _ in range(5):
            px, py = self.eval("global.get_pointer().slice(0, 2)")
            if (px, py) == (x, y):
                break
            self.remote_call("NotifyPointerMotionRelative", "(dd)", float(x - px), float(y - py))
        else:
            raise AssertionError(f"the pointer does not reach ({x}, {y}): it is at {px}, {py}")
        self.remote_call("NotifyPointerButton", "(ib)", BTN_LEFT, True)
        self.remote_call("NotifyPointerButton", "(ib)", BTN_LEFT, False)


# ---------------------------------------------------------------------------
# KDE's KWin

KWIN_STATE_ACTIVE, KWIN_STATE_MINIMISED, KWIN_STATE_MAXIMISED, KWIN_STATE_SKIP_TASKBAR = 1, 2, 4, 1 << 12
# Linux input key codes, for KWin's fake input.
KEY_CODES = {"Return": 28, "Escape": 1, "space": 57, "Tab": 15, "Up": 103, "Page_Up": 104, "super": 125,
             "alt": 56, "F4": 62, "Shift_L": 42}
KWIN_CLIENT_DESKTOP_FILE = """\
[Desktop Entry]
Type=Application
Name=KORVALIN e2e KWin client
NoDisplay=true
Exec={path}
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management
"""


class KwinSession(ShellSession):
    desktop = "KDE"
    socket = "korvalin-kwin"

    def start_compositor(self):
        for tool in ("kwin_wayland", "Xwayland"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is not installed: run script/bootstrap")
        client = os.environ.get("KORVALIN_KWIN_CLIENT")
        if not client or not os.access(client, os.X_OK):
            raise RuntimeError(f"kwinclient is not built: {client!r}")
        # KWin lets a client speak these protocols by its desktop file, read when KWin starts.
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "korvalin-e2e-kwinclient.desktop"), "w") as f:
            f.write(KWIN_CLIENT_DESKTOP_FILE.format(path=os.path.realpath(client)))
        # Debian's binary carries a file capability that this machine cannot grant; a plain copy runs.
        kwin = os.path.join(self.tmp, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        self.compositor = self.spawn("kwin_wayland", [
            kwin, "--virtual", "--xwayland", "--width", str(self.screen[0]), "--height", str(self.screen[1]),
            "--socket", self.socket, "--no-lockscreen"], self.shell_env)
        harness.wait_until(lambda: self.compositor.poll() is not None or os.path.exists(
            os.path.join(self.env["XDG_RUNTIME_DIR"], self.socket)), harness.STARTUP_TIMEOUT, "KWin's socket")
        if self.compositor.poll() is not None:
            raise RuntimeError(f"kwin_wayland ended at start with status {self.compositor.returncode}")
        with open(os.path.join(self.tmp, "kwinclient.log"), "wb") as log:
            self.client = subprocess.Popen([client], env=dict(self.shell_env, WAYLAND_DISPLAY=self.socket),
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, text=True,
                                           preexec_fn=harness.die_with_parent)
        self._procs.append(("kwinclient", self.client))
        self._answer()

    def _answer(self):
        lines = []
        while True:
            line = self.client.stdout.readline()
            if not line:
                raise RuntimeError(f"kwinclient ended (status {self.client.poll()}): see kwinclient.log")
            line = line.rstrip("\n")
            if line == ".":
                break
            lines.append(line)
        if lines and lines[0].startswith("error:"):
            raise RuntimeError(f"kwinclient: {lines[0]}")
        return lines

    def command(self, line):
        self.client.stdin.write(line + "\n")
        self.client.stdin.flush()
        return self._answer()

    # -- windows

    def windows(self):
        out = []
        for line in self.command("windows"):
            uuid, pid, state, parent, rect, title = line.split("\t", 5)
            state = int(state)
            out.append(ShellWindow(uuid, int(pid), title, bool(state & KWIN_STATE_ACTIVE),
                                   bool(state & KWIN_STATE_MINIMISED), bool(state & KWIN_STATE_MAXIMISED),
                                   [int(n) for n in rect.split(",")], None if parent == "-" else parent, None))
            out[-1].skip_taskbar = bool(state & KWIN_STATE_SKIP_TASKBAR)
        return out

    def task_lists(self):
        """What Plasma's task manager lists: windows that do not skip the task bar and have no parent."""
        return {"Plasma's task manager": [w.title for w in self.windows()
                                          if not w.skip_taskbar and w.parent is None]}

    def stacking(self):
        return [u for u in self.command("stacking")[0].split(";") if u]

    def activate(self, window):
        """As Plasma's task manager activates a window."""
        self.command(f"activate {window.id}")

    def minimise(self, window):
        self.command(f"minimise {window.id}")

    def maximise(self, window):
        self.command(f"maximise {window.id}")

    def close(self, window):
        """As the task manager's close asks it."""
        self.command(f"close {window.id}")

    maximise_key = "super+Page_Up"

    # -- input

    def press(self, names):
        self.command("key " + " ".join(str(KEY_CODES[n]) for n in names))

    def click(self, x, y, button=1, repeat=1):
        self.command(f"click {x} {y}")


SESSIONS = {"gnome": GnomeSession, "kde": KwinSession}
