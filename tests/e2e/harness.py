"""Drives KORVALIN from outside, as a user and a screen reader do.

A Session owns a private X server (Xvfb, on a display that the server's own
lock file shows to be free) with openbox on it, configured by openbox-rc.xml
next to this file, or with no window manager at all. Session.launch() starts the built binary there with Qt's
accessibility on, as a Program, which is read three ways: X window properties
(xprop, xwininfo, wmctrl), the accessibility bus (pyatspi) and screenshots
(ImageMagick import). Input goes through XTest (xdotool). Everything a Session
starts is stopped when it stops, also when a test fails, times out or the run
is interrupted.

The accessibility bus must be a private one: call ensure_private_bus() first
thing in a runner (run.py does); it runs the rest of the process under
dbus-run-session.

The parts a test uses:
  Session        start/stop (or `with`), launch(), other_client(), key(), click(),
                 drag(), move_pointer(), screenshot(), active_window(),
                 input_focus(), client_list(), wm_barrier(), watch_top_levels()
  Program        wait_notice(), assert_no_notice(), main_window(), windows(),
                 cell(n), cells(), cell_texts(), cell_images(), guess_button(),
                 again_button(), label_at(), focus_widget(), wait_focus(),
                 play_first_trick(), close_notices(), wait_dealt(),
                 wait_painted_deal(), send_signal(), wait_exit(), output()
  Notice         text, title, window, ok_button(), close(way)
  Window         an X client window: title(), geometry(), frame_rect(), state(),
                 allowed_actions(), close_button(), iconify_button(), activate() ...
  Widget         an accessible object: role, name, text, extents(), focused
  TopLevelWatcher  new top-level windows and focus changes, from X events
  SessionTestCase  a unittest base with a fresh Session per test
Widgets of the main window are found by role and place (the cells by where
they stand), so that they are found whatever accessible names they carry.

Every wait is a bounded wait for a condition (wait_until); the only timed
stretch is assert_stays(), which checks that something does NOT happen within a
generous bound after the program has visibly handled the input before it.
"""

import atexit
import contextlib
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

# pyatspi's own calls into libatspi are deprecated there; they still work.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
warnings.filterwarnings("ignore", category=ImportWarning)

HERE = os.path.dirname(os.path.abspath(__file__))
OPENBOX_RC = os.path.join(HERE, "openbox-rc.xml")
SCREEN = (1280, 1024)

# How long a condition may take on a loaded two-core machine before a wait fails.
STARTUP_TIMEOUT = 30.0
ACTION_TIMEOUT = 15.0
WM_RETRY_AFTER = 3.0  # how long a window manager key may take before it is pressed again
# How long nothing must happen for "no notice appears" to hold.
QUIET_PERIOD = 2.0

# --------------------------------------------------------------------------
# The window as a user sees it: where the cells and buttons stand in the
# client area, and the orders in which they are visited.

CLIENT_SIZE = (681, 506)
CELL_LEFTS = (32, 92, 149, 213, 269, 333, 389, 445, 509, 565, 621)
CELL_TOPS = (88, 122, 156, 189, 223, 257, 291, 324, 358, 392)
KEY_NUMBERS = (9, 18, 27, 36, 45, 54, 63, 72, 81, 90)
GUESS_BUTTON_RECT = (260, 432, 185, 57)  # BitBtn1, "CIK POGODI ?!?!"
AGAIN_BUTTON_RECT = (24, 464, 75, 25)  # BitBtn2, "Ponovo???"
LABEL20_ORIGIN = (102, 18)
LABEL10_ORIGIN = (62, 50)

NOTICE_TEXTS = (
    "Zamisli jedan dvocifreni broj...",
    "Oduzmi od tog broja cifru jedinica...<< npr 47-7=40 >>",
    "Oduzmi od dobijenog broja cifru desetica... << npr 53-5=48 >>",
)
REVEAL_PREFIX = "Zamislili ste znak  "
TITLE_PATTERN = re.compile(r"^KORVALIN ver 1\.0 by TARLOX software - \S(.*\S)?$")


def cell_place(number):
    """Column and row of a number's cell in the grid."""
    if number == 99:
        return 5, 9
    return number % 11, number // 11


def cell_origin(number):
    column, row = cell_place(number)
    return CELL_LEFTS[column], CELL_TOPS[row]


def _tab_index(number):
    if number == 99:
        return 54
    column, row = cell_place(number)
    return 9 * column + row + (1 if column >= 6 else 0)


# The keyboard's Tab order: the cells down each column (99 right after 93),
# then the guess button and the again button.
TAB_ORDER = tuple(sorted(range(100), key=_tab_index)) + ("guess", "again")


# --------------------------------------------------------------------------
# Waiting.


class WaitTimeout(AssertionError):
    """A condition did not come true within its bound; a test failure."""


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def assert_stays(condition, duration, what, interval=0.05):
    """Fails as soon as condition() stops holding within duration seconds."""
    deadline = time.monotonic() + duration
    while True:
        value = condition()
        if value is not True:
            raise AssertionError(f"{what}: {value}")
        if time.monotonic() >= deadline:
            return
        time.sleep(interval)


# --------------------------------------------------------------------------
# Processes.

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # If the harness is killed outright, what it started goes with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


_live_sessions = []


def _stop_all_sessions():
    for session in list(_live_sessions):
        session.stop()


def _on_fatal_signal(signum, frame):
    _stop_all_sessions()
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)


def _on_orphaned(signum, frame):
    _stop_all_sessions()
    shutil.rmtree(os.environ.get("XDG_RUNTIME_DIR", ""), ignore_errors=True)
    os.killpg(os.getpgrp(), signal.SIGTERM)  # the buses and this process


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def ensure_private_bus():
    """Runs the rest of this process under its own D-Bus session.

    Called first thing in a runner: the first call starts dbus-run-session with
    this same script under it, waits for it and exits with its status; in that
    child the call returns at once. Qt's accessibility and pyatspi then talk over
    a bus that nothing else on the machine sees, and which ends with the run.
    The accessibility bus puts its socket in XDG_RUNTIME_DIR (or ~/.cache), so
    each run gets a runtime directory of its own: parallel runs would otherwise
    take each other's socket.

    Also makes sure that whatever the sessions started is stopped on SIGTERM,
    SIGHUP and exit.
    """
    marker = "KORVALIN_E2E_PRIVATE_BUS"
    if os.environ.get(marker) != "1":
        runtime = tempfile.mkdtemp(prefix="korvalin-e2e-bus-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER")}
        env.update({marker: "1", "XDG_RUNTIME_DIR": runtime})
        argv = ["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:]
        sys.stdout.flush()
        sys.stderr.flush()
        # A process group of its own holds the run: the bus, the test process and all it starts.
        child = subprocess.Popen(argv, env=env, preexec_fn=_die_with_parent, start_new_session=True)

        def forward(signum, frame):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(child.pid, signum)
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, forward)
        status = child.wait()
        # The accessibility bus and registry end with the session bus; what is left then goes.
        try:
            wait_until(lambda: not _group_alive(child.pid), 10, "the run's processes to end")
        except WaitTimeout:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(child.pid, signal.SIGKILL)
        shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(status if status >= 0 else 128 - status)
    # Under dbus-run-session: if the run's first process is killed outright, this one
    # is told and ends the run itself.
    signal.signal(signal.SIGUSR1, _on_orphaned)
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGUSR1)
    atexit.register(_stop_all_sessions)
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, _on_fatal_signal)


def _run(args, env, timeout=ACTION_TIMEOUT, check=True, input=None):
    try:
        done = subprocess.run(args, env=env, capture_output=True, timeout=timeout, input=input,
                              preexec_fn=_die_with_parent)
    except subprocess.TimeoutExpired as e:
        raise WaitTimeout(f"{args[0]} did not finish within {timeout} s") from e
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return done.stdout


# --------------------------------------------------------------------------
# X properties.

_PROP_LINE = re.compile(r"^([A-Za-z_0-9]+)(\(([^)]*)\))?\s*(=|:)\s*(.*)$")


def _parse_xprop(text):
    props = {}
    for line in text.splitlines():
        m = _PROP_LINE.match(line)
        if m and "not found" not in line and "no such atom" not in line:
            props[m.group(1)] = m.group(5).strip()
    return props


def _unquote(value):
    if value is None:
        return None
    m = re.match(r'^"(.*)"$', value)
    if not m:
        return value
    return re.sub(r"\\(.)", r"\1", m.group(1))


def _ids(value):
    return [int(x, 16) for x in re.findall(r"0x[0-9a-fA-F]+", value or "")]


def _numbers(value):
    return [int(x) for x in re.findall(r"-?\d+", value or "")]


def _atoms(value):
    return [a.strip() for a in (value or "").split(",") if a.strip()]


def _centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class Window:
    """One X client window, read through xprop and xwininfo."""

    def __init__(self, session, wid):
        self.session = session
        self.id = wid

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return hash(self.id)

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    def props(self, *names):
        out = _run(["xprop", "-id", hex(self.id)] + list(names), self.session.env, check=False)
        return _parse_xprop(out.decode("utf-8", errors="replace"))

    def title(self):
        """_NET_WM_NAME, what the window manager draws in the title bar."""
        return _unquote(self.props("_NET_WM_NAME").get("_NET_WM_NAME"))

    def wm_name(self):
        return _unquote(self.props("WM_NAME").get("WM_NAME"))

    def pid(self):
        n = _numbers(self.props("_NET_WM_PID").get("_NET_WM_PID"))
        return n[0] if n else None

    def transient_for(self):
        ids = _ids(self.props("WM_TRANSIENT_FOR").get("WM_TRANSIENT_FOR"))
        return ids[0] if ids else None

    def types(self):
        return _atoms(self.props("_NET_WM_WINDOW_TYPE").get("_NET_WM_WINDOW_TYPE"))

    def state(self):
        """_NET_WM_STATE atoms, e.g. _NET_WM_STATE_HIDDEN, _NET_WM_STATE_MAXIMIZED_VERT."""
        return _atoms(self.props("_NET_WM_STATE").get("_NET_WM_STATE"))

    def allowed_actions(self):
        return _atoms(self.props("_NET_WM_ALLOWED_ACTIONS").get("_NET_WM_ALLOWED_ACTIONS"))

    def iconic(self):
        """Whether the window is minimised (ICCCM WM_STATE Iconic)."""
        out = _run(["xprop", "-id", hex(self.id), "WM_STATE"], self.session.env, check=False)
        return "window state: Iconic" in out.decode(errors="replace")

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame."""
        n = _numbers(self.props("_NET_FRAME_EXTENTS").get("_NET_FRAME_EXTENTS"))
        return tuple(n) if len(n) == 4 else (0, 0, 0, 0)

    def geometry(self):
        """(x, y, width, height) of the client area on the screen, and whether it is viewable."""
        out = _run(["xwininfo", "-id", hex(self.id)], self.session.env, check=False).decode(errors="replace")
        field = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", out, re.M))
        try:
            return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
                    int(field["Width"]), int(field["Height"]))
        except KeyError:
            return None

    def viewable(self):
        out = _run(["xwininfo", "-id", hex(self.id)], self.session.env, check=False).decode(errors="replace")
        return "Map State: IsViewable" in out

    def frame_rect(self):
        """(x, y, width, height) of the window with its frame: what the user sees."""
        x, y, w, h = self.geometry()
        left, right, top, bottom = self.frame_extents()
        return x - left, y - top, w + left + right, h + top + bottom

    def activate(self):
        """Asks the window manager to activate the window, as a task bar does."""
        _run(["wmctrl", "-i", "-a", hex(self.id)], self.session.env)

    def close_via_wm(self):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task bar does."""
        _run(["wmctrl", "-i", "-c", hex(self.id)], self.session.env)

    def request_state(self, action, *atoms):
        """wmctrl -b: action is add, remove or toggle; atoms like maximized_vert."""
        _run(["wmctrl", "-i", "-r", hex(self.id), "-b", ",".join((action,) + atoms)], self.session.env)

    def minimise(self):
        """Asks the window manager to iconify the window (WM_CHANGE_STATE), as a task bar does."""
        _run(["xdotool", "windowminimize", str(self.id)], self.session.env)

    def close_button(self):
        """Centre of the title bar's close button."""
        buttons = wait_until(self.title_bar_buttons, ACTION_TIMEOUT, "the title-bar buttons")
        return _centre(buttons[-1])

    def iconify_button(self):
        """Centre of the title bar's iconify button; fails if the window manager shows none."""
        buttons = wait_until(self.title_bar_buttons, ACTION_TIMEOUT, "the title-bar buttons")
        if len(buttons) < 2:
            raise AssertionError("the title bar has no iconify button")
        return _centre(buttons[-2])

    def title_bar_point(self):
        """A point on the title bar away from its buttons: the left part of the title."""
        fx, fy, fw, fh = self.frame_rect()
        left, right, top, bottom = self.frame_extents()
        return fx + fw // 4, fy + top // 2

    def title_bar_buttons(self):
        """The window manager's buttons right of the title, left to right, as (x, y, w, h).

        openbox makes each button a small square child window of the frame's
        title bar; the ones it does not show are not viewable. With the
        committed layout these are iconify (where the window allows it) and close.
        """
        frame = self._frame_id()
        if frame is None:
            return []
        fx, fy, fw, fh = self.frame_rect()
        left, right, top, bottom = self.frame_extents()
        buttons = []
        for wid in self._descendants(frame):
            out = _run(["xwininfo", "-id", hex(wid)], self.session.env, check=False).decode(errors="replace")
            if "Map State: IsViewable" not in out:
                continue
            field = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", out, re.M))
            x, y = int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"])
            w, h = int(field["Width"]), int(field["Height"])
            in_title = fy <= y and y + h <= fy + top and x > fx + fw // 2
            if in_title and 8 <= w <= 40 and abs(w - h) <= 2:
                buttons.append((x, y, w, h))
        return sorted(set(buttons))

    def _frame_id(self):
        out = _run(["xwininfo", "-children", "-id", hex(self.id)], self.session.env, check=False).decode()
        root = re.search(r"Root window id: (0x[0-9a-f]+)", out)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        if not root or not parent:
            return None
        wid, root_id = self.id, int(root.group(1), 16)
        parent_id = int(parent.group(1), 16)
        while parent_id != root_id:
            wid = parent_id
            out = _run(["xwininfo", "-children", "-id", hex(wid)], self.session.env, check=False).decode()
            m = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
            if not m:
                return None
            parent_id = int(m.group(1), 16)
        return wid

    def _descendants(self, wid):
        out = _run(["xwininfo", "-tree", "-id", hex(wid)], self.session.env, check=False).decode(errors="replace")
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]


# --------------------------------------------------------------------------
# Screenshots.


class Image:
    """An RGB screenshot of the whole screen."""

    def __init__(self, width, height, data, ppm):
        self.width, self.height, self.data, self._ppm = width, height, data, ppm

    @staticmethod
    def from_ppm(ppm):
        tokens, pos = [], 0
        while len(tokens) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            tokens.append(ppm[pos:end])
            pos = end
        pos += 1
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise ValueError("import gave no 8-bit binary PPM")
        width, height = int(tokens[1]), int(tokens[2])
        return Image(width, height, ppm[pos:pos + 3 * width * height], ppm)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, rect):
        """The raw RGB bytes of a rectangle (x, y, w, h), row by row."""
        x, y, w, h = rect
        return b"".join(self.data[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                        for r in range(h))

    def count(self, rgb, rect):
        """How many pixels in the rectangle have exactly this colour."""
        raw = self.crop(rect)
        want = bytes(rgb)
        return sum(1 for i in range(0, len(raw), 3) if raw[i:i + 3] == want)

    def save(self, path, env):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        _run(["convert", "ppm:-", path], env, input=self._ppm)


# --------------------------------------------------------------------------
# Accessibility (AT-SPI).

_pyatspi = None


def _atspi():
    global _pyatspi
    if _pyatspi is None:
        if "KORVALIN_E2E_PRIVATE_BUS" not in os.environ:
            raise RuntimeError("call harness.ensure_private_bus() before reading the accessibility bus")
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            import pyatspi
        except ImportError as e:
            raise RuntimeError("pyatspi is missing: run with Debian's /usr/bin/python3 "
                               "after script/bootstrap") from e
        _pyatspi = pyatspi
    return _pyatspi


class Widget:
    """One accessible object of the program (a cell, a button, a label, a notice's text)."""

    def __init__(self, accessible):
        self.acc = accessible

    def __repr__(self):
        try:
            return f"<{self.role} {self.name!r} at {self.extents()}>"
        except Exception:
            return "<gone>"

    @property
    def role(self):
        return self.acc.getRoleName()

    @property
    def name(self):
        return self.acc.name or ""

    def children(self):
        return [Widget(c) for c in self.acc if c is not None]

    def extents(self):
        """(x, y, w, h) on the screen."""
        pa = _atspi()
        e = self.acc.queryComponent().getExtents(pa.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def centre(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def states(self):
        return set(self.acc.getState().getStates())

    def has_state(self, state):
        try:
            return self.acc.getState().contains(state)
        except Exception:
            return False

    @property
    def focused(self):
        return self.has_state(_atspi().STATE_FOCUSED)

    @property
    def showing(self):
        return self.has_state(_atspi().STATE_SHOWING)

    @property
    def text(self):
        """What the widget shows as text: its Text interface, else its accessible name."""
        try:
            t = self.acc.queryText()
            return t.getText(0, -1)
        except NotImplementedError:
            return self.name


class Notice:
    """An open message box: its X window and what the accessibility bus reads of it."""

    def __init__(self, program, window, dialog):
        self.program, self.window, self.dialog = program, window, dialog

    def __repr__(self):
        return f"<notice {self.text!r}>"

    @property
    def title(self):
        return self.window.title()

    @property
    def text(self):
        for child in self.dialog.children():
            if child.role != "push button":
                value = child.text or child.name
                if value:
                    return value
        return ""

    def ok_button(self):
        for child in self.dialog.children():
            if child.role == "push button":
                return child
        raise AssertionError("the notice has no button")

    def wait_focused(self):
        """Waits until the notice holds the keyboard focus, so keys go to it."""
        session = self.program.session
        try:
            wait_until(lambda: session.active_window() == self.window and self.ok_button().focused,
                       ACTION_TIMEOUT, f"the notice {self.text!r} to take the keyboard focus")
        except WaitTimeout as e:
            raise WaitTimeout(f"{e}; the active window is {session.active_window()} (the notice is {self.window}, "
                              f"the program's windows {self.program.windows()}, "
                              f"the X input focus on {session.input_focus()}), "
                              f"its button {'has' if self.ok_button().focused else 'has not'} the focus") from None

    def close(self, way):
        """Closes the notice the way a user does, and waits until it is gone.

        way: "enter", "escape", "space" (on its button), "ok" (a click on the
        button), "titlebar" (the close button of the window manager's title
        bar) or "alt+f4".
        """
        session = self.program.session
        # Read now: once the box has closed its text is no longer on the bus.
        text = self.text
        if way in ("enter", "escape", "space", "alt+f4"):
            self.wait_focused()
            session.key({"enter": "Return", "escape": "Escape", "space": "space", "alt+f4": "alt+F4"}[way])
        elif way == "ok":
            session.click(*self.ok_button().centre())
        elif way == "titlebar":
            session.click(*self.window.close_button())
        else:
            raise ValueError(way)
        if way == "alt+f4":
            # In full parallel runs openbox has, rarely, let an Alt+F4 that came just
            # after another box closed go by; the user presses it again. A box that
            # ignores the request stays open after the second press too and fails.
            try:
                wait_until(lambda: self.window not in self.program.notice_windows(), WM_RETRY_AFTER,
                           f"the notice {text!r} to close")
                return
            except WaitTimeout:
                print(f"e2e: Alt+F4 left the notice {text!r} open; pressing it once more", file=sys.stderr)
                self.wait_focused()
                session.key("alt+F4")
        self.wait_closed(text)

    def wait_closed(self, text=None):
        # The text is passed when it was read before the box went; reading it now could race its close.
        text = self.text if text is None else text
        wait_until(lambda: self.window not in self.program.notice_windows(), ACTION_TIMEOUT,
                   f"the notice {text!r} to close")


class Program:
    """The program under test, started in a Session."""

    def __init__(self, session, path, env, args=()):
        self.session = session
        self.path = path
        self.log = os.path.join(session.tmp, f"program-{len(session.programs)}.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen([path, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                                         stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self.pid = self.proc.pid
        self._app = None
        self._main = None
        self._main_widget = None
        self._cells = None
        self._buttons = {}

    # -- the process

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=ACTION_TIMEOUT):
        """Waits until the process has ended; returns its exit status."""
        wait_until(lambda: not self.running(), timeout, "the program to end")
        return self.proc.returncode

    def send_signal(self, signum):
        self.proc.send_signal(signum)

    def output(self):
        """What the program has printed so far."""
        with open(self.log, "rb") as log:
            return log.read().decode(errors="replace")

    def stop(self):
        if self.running():
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)

    # -- windows on the X server

    def windows(self):
        """The program's client windows that the window manager manages."""
        return [w for w in self.session.client_list() if w.pid() == self.pid]

    def main_window(self, timeout=STARTUP_TIMEOUT):
        """The program's main window once it is mapped: its one window that is not a dialog."""
        if self._main is None:
            def find():
                for w in self.windows():
                    if w.transient_for() is None and "_NET_WM_WINDOW_TYPE_DIALOG" not in w.types():
                        return w
                return None
            self._main = wait_until(find, timeout, "the main window to be mapped")
        return self._main

    def notice_windows(self):
        return [w for w in self.windows() if "_NET_WM_WINDOW_TYPE_DIALOG" in w.types() and w.viewable()]

    def wait_notice(self, timeout=ACTION_TIMEOUT, after=None):
        """Waits for an open notice (one other than `after`, a Notice that just closed)."""
        def find():
            shown = [w for w in self.notice_windows() if after is None or w != after.window]
            if len(shown) > 1:
                raise AssertionError(f"{len(shown)} notices are open at once: {[w.title() for w in shown]}")
            if len(shown) != 1:
                return None
            dialog = self._dialog_widget()
            return Notice(self, shown[0], dialog) if dialog else None
        return wait_until(find, timeout, "a notice to open")

    def assert_no_notice(self, duration=QUIET_PERIOD, why="no notice may open"):
        def none_open():
            shown = self.notice_windows()
            if not shown:
                return True
            dialog = self._dialog_widget()
            return f"a notice opened: {Notice(self, shown[0], dialog).text if dialog else shown[0].title()!r}"
        assert_stays(none_open, duration, why)

    # -- the accessibility bus

    def application(self, timeout=STARTUP_TIMEOUT):
        """The program's accessible application object, once it has registered."""
        if self._app is None:
            pa = _atspi()

            seen = []

            def find():
                desktop = pa.Registry.getDesktop(0)
                seen[:] = []
                for i in range(desktop.childCount):
                    try:
                        app = desktop.getChildAtIndex(i)
                        pid = app.get_process_id() if app is not None else None
                    except Exception as e:
                        seen.append(f"{type(e).__name__}: {e}")
                        continue
                    seen.append(pid)
                    if pid == self.pid:
                        return app
                return None
            try:
                self._app = wait_until(find, timeout, "the program to register on the accessibility bus", 0.1)
            except WaitTimeout as e:
                raise WaitTimeout(f"{e}; the bus lists {seen}, the program is {self.pid}"
                                  f"{'' if self.running() else ' and has ended'}") from None
            # Read every value from the program, never from a cache that events must keep fresh.
            self._app.set_cache_mask(pa.Atspi.Cache.NONE)
        return self._app

    def _top_levels(self):
        app = self.application()
        out = []
        for i in range(app.childCount):
            try:
                child = app.getChildAtIndex(i)
            except Exception:
                continue
            if child is not None:
                out.append(Widget(child))
        return out

    def _dialog_widget(self):
        shown = [w for w in self._top_levels() if w.role in ("dialog", "alert") and w.showing]
        return shown[0] if len(shown) == 1 else None

    def main_widget(self):
        """The accessible main window: the top level that is not a box and holds the table."""
        if self._main_widget is None:
            def find():
                for w in self._top_levels():
                    if w.role not in ("dialog", "alert") and w.acc.childCount >= 200:
                        return w
                return None
            self._main_widget = wait_until(find, STARTUP_TIMEOUT, "the main window on the accessibility bus")
        return self._main_widget

    def _at(self, role, origin, tolerance=3):
        """The main window's widget of a role whose top-left corner is at origin (client coordinates)."""
        main = self.main_widget()
        mx, my, _, _ = main.extents()
        for child in main.children():
            if child.role != role:
                continue
            x, y, _, _ = child.extents()
            if abs(x - mx - origin[0]) <= tolerance and abs(y - my - origin[1]) <= tolerance:
                return child
        raise AssertionError(f"no {role} at {origin} in the main window")

    def cells(self):
        """All 100 cells, by number. Found by where they stand, which holds whatever they are named."""
        if self._cells is None:
            main = self.main_widget()
            mx, my, _, _ = main.extents()
            by_place = {}
            for child in main.children():
                if child.role == "text":
                    x, y, w, h = child.extents()
                    by_place[(x - mx, y - my)] = (child, (x - mx, y - my, w, h))
            cells, offsets = {}, {}
            for n in range(100):
                ox, oy = cell_origin(n)
                match = [v for (x, y), v in by_place.items() if abs(x - ox) <= 3 and abs(y - oy) <= 3]
                if len(match) != 1:
                    raise AssertionError(f"the cell of {n} is not at {cell_origin(n)} in the main window")
                cells[n], offsets[n] = match[0]
            self._cells, self._cell_offsets = cells, offsets
        return self._cells

    def cell_rects(self):
        """Where the 100 cells are on the screen now, as (x, y, w, h), by number."""
        self.cells()
        mx, my, _, _ = self.main_widget().extents()
        return {n: (mx + x, my + y, w, h) for n, (x, y, w, h) in self._cell_offsets.items()}

    def cell_images(self, image):
        """The pixels of every cell in a screenshot, by number."""
        return {n: image.crop(rect) for n, rect in self.cell_rects().items()}

    def number_of(self, widget):
        """The number whose cell the widget is, or None."""
        for n, cell in self.cells().items():
            if cell.acc == widget.acc:
                return n
        return None

    def cell(self, number):
        return self.cells()[number]

    def cell_texts(self):
        """What the 100 cells show, by number."""
        return {n: w.text for n, w in self.cells().items()}

    def guess_button(self):
        """The guess button ("CIK POGODI ?!?!"), found by where it stands."""
        if "guess" not in self._buttons:
            self._buttons["guess"] = self._at("push button", GUESS_BUTTON_RECT[:2])
        return self._buttons["guess"]

    def again_button(self):
        """The again button ("Ponovo???"), found by where it stands."""
        if "again" not in self._buttons:
            self._buttons["again"] = self._at("push button", AGAIN_BUTTON_RECT[:2])
        return self._buttons["again"]

    def label_at(self, origin):
        return self._at("label", origin)

    def focus_widget(self):
        """The main window's widget that holds the keyboard focus, or None."""
        for child in self.main_widget().children():
            if child.focused:
                return child
        return None

    def describe(self, widget):
        """A widget as a message names it: the cell of a number, a button, or what it is."""
        if widget is None:
            return "nothing"
        n = self.number_of(widget)
        if n is not None:
            return f"the cell of {n}"
        return repr(widget)

    def wait_focus(self, widget, what="the focus", timeout=ACTION_TIMEOUT):
        def moved():
            return widget.focused
        try:
            wait_until(moved, timeout, f"{what} on {self.describe(widget)}", interval=0.01)
        except WaitTimeout as e:
            notices = [Notice(self, w, self._dialog_widget()).text if self._dialog_widget() else w.title()
                       for w in self.notice_windows()]
            raise WaitTimeout(f"{e}; it is on {self.describe(self.focus_widget())}"
                              + (f", and notices are open: {notices}" if notices else "")) from None

    def wait_dealt(self, timeout=ACTION_TIMEOUT, unlike=None):
        """Waits until the cells show a deal: not all empty, and other than `unlike`; returns their texts."""
        def dealt():
            texts = self.cell_texts()
            return texts if any(texts.values()) and texts != unlike else None
        return wait_until(dealt, timeout, "the cells to show a deal")

    def wait_painted_deal(self, timeout=ACTION_TIMEOUT, unlike=None):
        """Waits until a screenshot shows the dealt table; returns the screenshot.

        A deal puts a hundred random symbols on the screen at once, so many
        cells look different from one another; an empty table is one image.
        unlike: the cell images of an earlier deal that must be gone.
        """
        def painted():
            image = self.session.screenshot()
            cells = self.cell_images(image)
            return image if len(set(cells.values())) >= 20 and cells != unlike else None
        return wait_until(painted, timeout, "the screen to show the deal", interval=0.1)

    def play_first_trick(self, ways=("enter", "enter", "enter")):
        """Closes the three start-up notices and waits for the deal and the focus on the guess button.

        Returns the cells' texts.
        """
        self.close_notices(ways)
        texts = self.wait_dealt()
        self.wait_focus(self.guess_button(), "the focus after the deal")
        return texts

    # -- the user's way through a trick

    def close_notices(self, ways, texts=NOTICE_TEXTS):
        """Closes the trick's three notices, checking each one's text, in the given ways."""
        previous = None
        for way, text in zip(ways, texts):
            notice = self.wait_notice(after=previous)
            if notice.text != text:
                raise AssertionError(f"notice shows {notice.text!r}, expected {text!r}")
            notice.close(way)
            previous = notice
        return previous


# The window managers a session can run, each with its default configuration
# (openbox with the committed one), started as a desktop session starts them.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--config-file", OPENBOX_RC, "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--sm-disable"],
    "kwin_x11": ["kwin_x11"],
    "icewm": ["icewm"],
    "fluxbox": ["fluxbox"],
    "fvwm": ["fvwm", "-s"],
}


class Session:
    """A private X server with a window manager on it (or none at all), and the programs started there."""

    def __init__(self, program_path=None, screen=SCREEN, window_manager="openbox"):
        self.program_path = program_path or os.environ.get("KORVALIN_PROGRAM")
        self.screen = screen
        self.window_manager = window_manager  # a key of WINDOW_MANAGERS, or None for a bare X server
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

    def _spawn(self, name, args, env, **kw):
        log = open(os.path.join(self.tmp, f"{name}.log"), "wb")
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                preexec_fn=_die_with_parent, **kw)
        log.close()
        self._procs.append((name, proc))
        return proc

    def start(self):
        _live_sessions.append(self)
        # Inside the run's own runtime directory, which goes when the run ends, however it ends.
        self.tmp = tempfile.mkdtemp(prefix="korvalin-e2e-", dir=os.environ.get("XDG_RUNTIME_DIR"))
        for d in ("home", "runtime", "config", "cache", "data"):
            os.mkdir(os.path.join(self.tmp, d), 0o700)

        self.display = self._start_xvfb()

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

        if self.window_manager:
            command = WINDOW_MANAGERS[self.window_manager]
            if not shutil.which(command[0]):
                raise RuntimeError(f"{command[0]} is not installed: run script/bootstrap")
            if self.window_manager == "fluxbox":
                # Its default style sets a wallpaper through fbsetbg, which on a machine
                # without a wallpaper setter opens an error box that takes the focus at
                # some moment of the test. The style overlay leaves the background alone.
                os.makedirs(os.path.join(self.env["HOME"], ".fluxbox"))
                with open(os.path.join(self.env["HOME"], ".fluxbox", "overlay"), "w") as overlay:
                    overlay.write("background: none\n")
            self._spawn(self.window_manager, command, self.env)
            wait_until(self._wm_up, STARTUP_TIMEOUT,
                       f"{self.window_manager} to manage the screen (_NET_SUPPORTING_WM_CHECK)")

    def _start_xvfb(self):
        """Starts Xvfb on a free display and returns its name once it accepts clients.

        The server's own lock file decides which display is free, so parallel
        runs cannot both take one. The numbers tried start high, away from the
        displays that desktops and other tools take by habit.
        """
        base = 100 + os.getpid() % 800
        for number in range(base, base + 100):
            read_end, write_end = os.pipe()
            proc = self._spawn(f"xvfb-{number}", ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                                                  f"{self.screen[0]}x{self.screen[1]}x24", "-dpi", "96",
                                                  "-nolisten", "tcp", "-noreset"],
                               os.environ.copy(), pass_fds=(write_end,))
            os.close(write_end)
            reported = b""
            deadline = time.monotonic() + STARTUP_TIMEOUT
            try:
                while not reported.endswith(b"\n"):
                    left = deadline - time.monotonic()
                    if left <= 0 or not select.select([read_end], [], [], left)[0]:
                        raise WaitTimeout("Xvfb did not report that it is ready: " + self.logs())
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        break  # it ended: the display is taken
                    reported += chunk
            finally:
                os.close(read_end)
            if reported.endswith(b"\n"):
                return ":" + reported.decode().strip()
            proc.wait()
            self._procs.remove((f"xvfb-{number}", proc))
            os.unlink(os.path.join(self.tmp, f"xvfb-{number}.log"))
        raise RuntimeError(f"no free X display from :{base} to :{base + 99}")

    def _wm_up(self):
        ids = _ids(self.root_props("_NET_SUPPORTING_WM_CHECK").get("_NET_SUPPORTING_WM_CHECK"))
        if not ids:
            return False
        check = Window(self, ids[0])
        return _ids(check.props("_NET_SUPPORTING_WM_CHECK").get("_NET_SUPPORTING_WM_CHECK")) == ids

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
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)
        self._procs = []
        self.programs = []
        self._others = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
        if self in _live_sessions:
            _live_sessions.remove(self)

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
                                preexec_fn=_die_with_parent)
        self._others.append(proc)

        def find():
            for w in self.client_list():
                if w.wm_name() == title:
                    return w
            return None
        return wait_until(find, STARTUP_TIMEOUT, "the other X client's window")

    # -- the screen

    def root_props(self, *names):
        out = _run(["xprop", "-root"] + list(names), self.env, check=False)
        return _parse_xprop(out.decode("utf-8", errors="replace"))

    def client_list(self, stacking=False):
        """The client windows, from the window manager's list; with none, the mapped top levels of clients."""
        if self.window_manager is None:
            return [Window(self, i) for i in self._mapped_top_levels()]
        name = "_NET_CLIENT_LIST_STACKING" if stacking else "_NET_CLIENT_LIST"
        return [Window(self, i) for i in _ids(self.root_props(name).get(name))]

    def active_window(self):
        """The window manager's active window; with none, the window that holds the X input focus."""
        if self.window_manager is None:
            return self.input_focus()
        ids = _ids(self.root_props("_NET_ACTIVE_WINDOW").get("_NET_ACTIVE_WINDOW"))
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

    def screenshot(self):
        return Image.from_ppm(_run(["import", "-window", "root", "-depth", "8", "ppm:-"], self.env))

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
        _run(["xdotool"] + [str(a) for a in args], self.env)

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


class TopLevelWatcher:
    """Records what happens to top-level windows from the moment it is made.

    Its own X connection asks for the root window's substructure events (a new
    top-level window: CreateNotify; one mapped without a window manager's frame:
    MapNotify) and, for windows named in watch_focus(), their focus events.
    """

    def __init__(self, session):
        from Xlib import X, display
        self._X = X
        self._x = display.Display(session.display)
        self._x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._x.sync()  # from here on every such event is queued for this connection
        self.events = []  # (kind, window id, detail)

    def watch_focus(self, window):
        self._x.create_resource_object("window", window.id).change_attributes(event_mask=self._X.FocusChangeMask)
        self._x.sync()

    def poll(self):
        """Takes in what has come; returns every event recorded so far."""
        X = self._X
        names = {X.CreateNotify: "created", X.MapNotify: "mapped", X.FocusIn: "focus-in", X.FocusOut: "focus-out"}
        while self._x.pending_events():
            event = self._x.next_event()
            if event.type in (X.CreateNotify, X.MapNotify):
                self.events.append((names[event.type], event.window.id, (event.width, event.height)
                                    if event.type == X.CreateNotify else None))
            elif event.type in (X.FocusIn, X.FocusOut) and event.mode == X.NotifyNormal:
                self.events.append((names[event.type], event.window.id, event.detail))
        return list(self.events)

    def new_windows(self):
        """The windows created or mapped on the root window so far, as (kind, id, size).

        Qt ends its X connection by sending itself an event through a 1x1 window
        that it never maps; such windows show nothing and are left out.
        """
        events = [e for e in self.poll() if e[0] in ("created", "mapped")]
        mapped = {wid for kind, wid, _ in events if kind == "mapped"}
        return [e for e in events if not (e[0] == "created" and e[2] == (1, 1) and e[1] not in mapped)]

    def focus_ins(self, window):
        """How often the window itself has taken the X input focus so far."""
        X = self._X
        return sum(1 for kind, wid, detail in self.poll()
                   if kind == "focus-in" and wid == window.id
                   and detail in (X.NotifyAncestor, X.NotifyInferior, X.NotifyNonlinear))

    def close(self):
        with contextlib.suppress(Exception):
            self._x.close()


# --------------------------------------------------------------------------
# unittest glue.

ARTIFACTS = os.environ.get("KORVALIN_E2E_ARTIFACTS")


class SessionTestCase(unittest.TestCase):
    """A test with a fresh Session; on failure, its screen and logs are saved."""

    # Bounds one test as a whole, so that a hang fails the test and its session is stopped.
    test_budget = 120
    # The session's window manager: a key of WINDOW_MANAGERS, or None for a bare X server.
    window_manager = "openbox"

    def run(self, result=None):
        self._result = result
        return super().run(result)

    def _failed(self):
        result = getattr(self, "_result", None)
        return bool(result) and any(test is self for test, _ in result.failures + result.errors)

    def setUp(self):
        self.session = self.make_session()
        self.addCleanup(self._finish)
        self.session.start()
        signal.signal(signal.SIGALRM, self._out_of_time)
        signal.alarm(self.test_budget)

    def make_session(self):
        return Session(window_manager=self.window_manager)

    def _out_of_time(self, signum, frame):
        raise WaitTimeout(f"the test ran longer than {self.test_budget} s")

    def launch(self):
        return self.session.launch()

    def save_screenshot(self, name):
        """Saves the screen under the artifacts directory; returns the path (or None)."""
        if not ARTIFACTS:
            return None
        path = os.path.join(ARTIFACTS, name)
        self.session.screenshot().save(path, self.session.env)
        return path

    def _finish(self):
        signal.alarm(0)
        if self._failed() and self.session.tmp:
            try:
                self.save_screenshot(f"failed-{self.id()}.png")
            except Exception as e:
                print(f"(no screenshot: {e})", file=sys.stderr)
            print(self.session.logs(), file=sys.stderr)
        self.session.stop()
