"""A session: a private X server with a window manager on it (or none), the
programs started there, and the screen and input as a user has them."""

import contextlib
import os
import re
import shutil
import subprocess
import tempfile

from .processes import die_with_parent, live_sessions, run_command, stop_process
from .program import Program
from .screenshots import Image
from .taskbars import OWN_TASKBARS, PANELS
from .waiting import ACTION_TIMEOUT, STARTUP_TIMEOUT, wait_until
from .watcher import TopLevelWatcher
from .windows import Window, parse_xprop, window_ids
from .xserver import SCREEN, WINDOW_MANAGERS, start_window_manager, start_xvfb, wm_up

# Where the bus finds how to start xfconfd.
XFCONF_SERVICE = "/usr/share/dbus-1/services/org.xfce.Xfconf.service"


class Session:
    """A private X server with a window manager on it (or none at all), and the programs started there."""

    def __init__(self, program_path=None, screen=SCREEN, window_manager="openbox", panel=None):
        self.program_path = program_path or os.environ.get("KORVALIN_PROGRAM")
        self.screen = screen
        self.window_manager = window_manager  # a key of WINDOW_MANAGERS, or None for a bare X server
        self.panel = panel  # a key of taskbars.PANELS started beside the window manager, or None
        self.taskbars = []  # the task bars the desktop shows (taskbars.Taskbar): the window manager's own, a panel
        self._x = None
        self.tmp = None
        self.display = None
        self.env = None
        self.programs = []
        self._procs = []
        self._others = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def spawn(self, name, args, env, **kw):
        """Starts a process that lives as long as the session; its output goes to the session's logs."""
        log = open(os.path.join(self.tmp, f"{name}.log"), "wb")
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                preexec_fn=die_with_parent, **kw)
        log.close()
        self._procs.append((name, proc))
        return proc

    def process(self, name):
        """The process last started under this name (by spawn(), or the window manager)."""
        return [proc for n, proc in self._procs if n == name][-1]

    def start(self):
        live_sessions.append(self)
        # Inside the run's own runtime directory, which goes when the run ends, however it ends.
        self.tmp = tempfile.mkdtemp(prefix="korvalin-e2e-", dir=os.environ.get("XDG_RUNTIME_DIR"))
        for d in ("home", "runtime", "config", "cache", "data"):
            os.mkdir(os.path.join(self.tmp, d), 0o700)

        server, self.display = start_xvfb(self.tmp, self.screen)
        self._procs.append(("xvfb", server))

        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.tmp, "home"),
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "LANG": "C.UTF-8",
        }
        if "DBUS_SESSION_BUS_ADDRESS" in os.environ:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]

        if self.window_manager in OWN_TASKBARS:
            self.taskbars.append(OWN_TASKBARS[self.window_manager](self))
        panel = PANELS[self.panel](self) if self.panel else None
        if panel:
            panel.configure()
            self.taskbars.append(panel)
        if self.window_manager == "xfwm4" or getattr(panel, "uses_xfconf", False):
            self._start_xfconfd()

        if self.window_manager:
            if self.window_manager == "fluxbox":
                # Its default style sets a wallpaper through fbsetbg, which on a machine
                # without a wallpaper setter opens an error box that takes the focus at
                # some moment of the test. The style overlay leaves the background alone.
                os.makedirs(os.path.join(self.env["HOME"], ".fluxbox"))
                with open(os.path.join(self.env["HOME"], ".fluxbox", "overlay"), "w") as overlay:
                    overlay.write("background: none\n")
            self._procs.append((self.window_manager, start_window_manager(
                self.window_manager, WINDOW_MANAGERS[self.window_manager], self.env, self.tmp)))
        if panel:
            panel.start()

    def _start_xfconfd(self):
        """Starts the settings store of xfwm4 and xfce4-panel on the run's bus, with the session's directories.

        Left to the bus to start when they first ask, it would run with the
        run's environment and keep their settings in the real home directory,
        shared by every run. One session of a run may use it at a time.
        """
        if not os.path.exists(XFCONF_SERVICE):
            raise RuntimeError("xfconf is not installed: run script/bootstrap")
        with open(XFCONF_SERVICE) as service:
            command = re.search(r"^Exec=(\S+)", service.read(), re.M).group(1)
        proc = self.spawn("xfconfd", [command], self.env)

        def owned():
            if proc.poll() is not None:
                raise RuntimeError(f"xfconfd ended at start with status {proc.returncode}")
            reply = run_command(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                 "string:org.xfce.Xfconf"], self.env)
            return b"boolean true" in reply
        wait_until(owned, STARTUP_TIMEOUT, "xfconfd to take its name on the bus")

    def wm_up(self):
        """Whether a window manager manages the screen (_NET_SUPPORTING_WM_CHECK)."""
        return wm_up(self.env)

    def stop(self):
        for program in self.programs:
            program.stop()
        if self._x is not None:
            with contextlib.suppress(Exception):
                self._x.close()
            self._x = None
        for proc in self._others:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        for name, proc in reversed(self._procs):
            stop_process(proc)
        self._procs = []
        self.programs = []
        self._others = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
        if self in live_sessions:
            live_sessions.remove(self)

    def logs(self):
        """What the session's processes printed, for a failure report."""
        out = []
        if self.tmp and os.path.isdir(self.tmp):
            for name in sorted(os.listdir(self.tmp)):
                path = os.path.join(self.tmp, name)
                if name.endswith(".log"):
                    with open(path, "rb") as f:
                        text = f.read().decode(errors="replace").strip()
                    if text:
                        out.append(f"--- {name}\n{text}")
        return "\n".join(out)

    # -- programs

    def launch(self, path=None, args=()):
        """Starts the program with Qt's accessibility switched on (for this run only)."""
        path = path or self.program_path
        if not path or not os.access(path, os.X_OK):
            raise RuntimeError(f"the program to test is not built: {path!r}")
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = Program(self, path, env, args)
        self.programs.append(program)
        return program

    def other_client(self, title="Drugi program"):
        """Starts another X client (xmessage) in the top-left corner; returns its window once active."""
        proc = subprocess.Popen(["xmessage", "-geometry", "+0+0", "-title", title, "Drugi program na ekranu"],
                                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=die_with_parent)
        self._others.append(proc)

        def find():
            for w in self.client_list():
                if w.wm_name() == title:
                    return w
            return None
        return wait_until(find, STARTUP_TIMEOUT, "the other X client's window")

    # -- the screen

    def root_props(self, *names):
        out = run_command(["xprop", "-root"] + list(names), self.env, check=False)
        return parse_xprop(out.decode("utf-8", errors="replace"))

    def client_list(self, stacking=False):
        """The client windows, from the window manager's list; with none, the mapped top levels of clients."""
        if self.window_manager is None:
            return [Window(self, i) for i in self._mapped_top_levels()]
        name = "_NET_CLIENT_LIST_STACKING" if stacking else "_NET_CLIENT_LIST"
        return [Window(self, i) for i in window_ids(self.root_props(name).get(name))]

    def active_window(self):
        """The window manager's active window; with none, the window that holds the X input focus."""
        if self.window_manager is None:
            return self.input_focus()
        ids = window_ids(self.root_props("_NET_ACTIVE_WINDOW").get("_NET_ACTIVE_WINDOW"))
        return Window(self, ids[0]) if ids and ids[0] else None

    def x_connection(self):
        """A connection of the harness's own to the X server (python-xlib)."""
        if self._x is None:
            from Xlib import display
            self._x = display.Display(self.display)
        return self._x

    def input_focus(self):
        """The top-level window that holds the X input focus, or None (focus on nothing or the root)."""
        from Xlib import X
        x = self.x_connection()
        focus = x.get_input_focus().focus
        root = x.screen().root
        if isinstance(focus, int) or focus == root:
            return None
        while True:
            parent = focus.query_tree().parent
            if parent == root or parent is None or isinstance(parent, int) or parent.id == X.NONE:
                return Window(self, focus.id)
            focus = parent

    def _mapped_top_levels(self):
        from Xlib import X
        out = []
        for child in self.x_connection().screen().root.query_tree().children:
            with contextlib.suppress(Exception):
                attributes = child.get_attributes()
                if attributes.map_state == X.IsViewable and not attributes.override_redirect:
                    out.append(child.id)
        return out

    def delete_window(self, window):
        """Sends the window WM_DELETE_WINDOW, as a window manager does for its close button."""
        from Xlib import X
        from Xlib.protocol import event
        x = self.x_connection()
        protocols, delete = x.intern_atom("WM_PROTOCOLS"), x.intern_atom("WM_DELETE_WINDOW")
        target = x.create_resource_object("window", window.id)
        target.send_event(event.ClientMessage(window=target, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        x.flush()

    def watch_top_levels(self):
        """Starts recording the windows that are created or mapped on the root window; see TopLevelWatcher."""
        return TopLevelWatcher(self)

    def screenshot(self, rect=None):
        """The whole screen, or the rectangle (x, y, w, h) of it."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*rect)] if rect else []
        return Image.from_ppm(run_command(["import", "-window", "root", *crop, "-depth", "8", "ppm:-"], self.env))

    def wm_barrier(self, window):
        """Returns once openbox has handled every request and input event sent before.

        openbox handles its requests in order, so once a state change asked
        for now shows, everything asked for earlier has been handled.
        """
        window.request_state("add", "above")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in window.state(), ACTION_TIMEOUT,
                   "openbox to catch up")
        window.request_state("remove", "above")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" not in window.state(), ACTION_TIMEOUT,
                   "openbox to catch up")

    # -- input through XTest

    def xdotool(self, *args):
        run_command(["xdotool"] + [str(a) for a in args], self.env)

    def key(self, *keys):
        """Presses and releases keys in turn, e.g. key("Tab"), key("shift+Tab"), key("alt+F4")."""
        self.xdotool("key", "--delay", "30", *keys)

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, button)

    def drag(self, window, start, end, button=1, modifier=None):
        """Presses at start, moves to end and releases there: a drag the window manager acts on.

        openbox keeps only the latest of the motion events waiting for it, so
        a whole drag sent at once can reach it as press, one motion, release:
        it starts the move or resize and ends it at once. It is therefore told
        of the drag's start first, and the rest follows once it has caught up.
        """
        (x0, y0), (x1, y1) = start, end
        step = (10 if x1 > x0 else -10 if x1 < x0 else 0, 10 if y1 > y0 else -10 if y1 < y0 else 0)
        args = ["keydown", modifier] if modifier else []
        self.xdotool(*args, "mousemove", x0, y0, "mousedown", button, "mousemove", x0 + step[0], y0 + step[1])
        try:
            self.wm_barrier(window)
            self.xdotool("mousemove", (x0 + x1) // 2, (y0 + y1) // 2)
            self.wm_barrier(window)
            self.xdotool("mousemove", x1, y1)
            self.wm_barrier(window)
        finally:
            self.xdotool("mouseup", button, *(["keyup", modifier] if modifier else []))
