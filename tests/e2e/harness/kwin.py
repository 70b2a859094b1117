"""KDE's KWin for the end-to-end tests: kwin_wayland --virtual.

Its window list, read as Plasma's task manager reads it, and the input come
from kwinclient (tests/e2e/kwinclient.cpp), which KWin lets speak its
protocols because a desktop file names it.
"""

import os
import shutil
import subprocess

import harness

from .shells import ShellSession, ShellWindow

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
