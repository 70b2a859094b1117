"""GNOME Shell for the end-to-end tests: gnome-shell --wayland --headless.

Its windows and its own window lists (the window switcher's, the overview's)
are read through org.gnome.Shell.Eval, which an extension of ours opens
(unsafe mode); keys and the pointer come from mutter's remote-desktop
interface.
"""

import glob
import json
import os
import shutil
import time

import harness

from .shells import ShellSession, ShellWindow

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
        self.key("Shift_L")
        pressed = [0.0]

        def left_overview():
            # The shell opens the overview at the end of its start-up animation, which a loaded machine
            # ends late: until then no overview is seen. An Escape that comes while the shell is still
            # opening the overview goes unheard: pressed again.
            if self.eval("!Main.layoutManager._startingUp && !Main.overview.visible && "
                         "!Main.overview.animationInProgress"):
                return True
            if time.monotonic() - pressed[0] >= harness.WM_RETRY_AFTER / 3:
                self.key("Escape")
                pressed[0] = time.monotonic()
            return False
        harness.wait_until(left_overview, harness.STARTUP_TIMEOUT, "GNOME to leave the overview", 0.1)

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
