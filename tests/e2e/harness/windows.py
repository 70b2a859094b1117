"""X client windows, read through xprop and xwininfo and asked for through
wmctrl and xdotool, as a task bar or window manager asks."""

import re

from .processes import run_command
from .waiting import ACTION_TIMEOUT, wait_until

_PROP_LINE = re.compile(r"^([A-Za-z_0-9]+)(\(([^)]*)\))?\s*(=|:)\s*(.*)$")


def parse_xprop(text):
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


def window_ids(value):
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
        out = run_command(["xprop", "-id", hex(self.id)] + list(names), self.session.env, check=False)
        return parse_xprop(out.decode("utf-8", errors="replace"))

    def title(self):
        """_NET_WM_NAME, what the window manager draws in the title bar."""
        return _unquote(self.props("_NET_WM_NAME").get("_NET_WM_NAME"))

    def wm_name(self):
        return _unquote(self.props("WM_NAME").get("WM_NAME"))

    def icon_name(self):
        """_NET_WM_ICON_NAME: the text a task bar that labels entries by icon name shows for the window."""
        return _unquote(self.props("_NET_WM_ICON_NAME").get("_NET_WM_ICON_NAME"))

    def pid(self):
        n = _numbers(self.props("_NET_WM_PID").get("_NET_WM_PID"))
        return n[0] if n else None

    def transient_for(self):
        ids = window_ids(self.props("WM_TRANSIENT_FOR").get("WM_TRANSIENT_FOR"))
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
        out = run_command(["xprop", "-id", hex(self.id), "WM_STATE"], self.session.env, check=False)
        return "window state: Iconic" in out.decode(errors="replace")

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame."""
        n = _numbers(self.props("_NET_FRAME_EXTENTS").get("_NET_FRAME_EXTENTS"))
        return tuple(n) if len(n) == 4 else (0, 0, 0, 0)

    def geometry(self):
        """(x, y, width, height) of the client area on the screen, or None once the window is gone."""
        out = run_command(["xwininfo", "-id", hex(self.id)], self.session.env, check=False).decode(errors="replace")
        field = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", out, re.M))
        try:
            return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
                    int(field["Width"]), int(field["Height"]))
        except KeyError:
            return None

    def viewable(self):
        out = run_command(["xwininfo", "-id", hex(self.id)], self.session.env, check=False).decode(errors="replace")
        return "Map State: IsViewable" in out

    def frame_rect(self):
        """(x, y, width, height) of the window with its frame: what the user sees."""
        x, y, w, h = self.geometry()
        left, right, top, bottom = self.frame_extents()
        return x - left, y - top, w + left + right, h + top + bottom

    def activate(self):
        """Asks the window manager to activate the window, as a task bar does."""
        run_command(["wmctrl", "-i", "-a", hex(self.id)], self.session.env)

    def close_via_wm(self):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task bar does."""
        run_command(["wmctrl", "-i", "-c", hex(self.id)], self.session.env)

    def request_state(self, action, *atoms):
        """wmctrl -b: action is add, remove or toggle; atoms like maximized_vert."""
        run_command(["wmctrl", "-i", "-r", hex(self.id), "-b", ",".join((action,) + atoms)], self.session.env)

    def minimise(self):
        """Asks the window manager to iconify the window (WM_CHANGE_STATE), as a task bar does."""
        run_command(["xdotool", "windowminimize", str(self.id)], self.session.env)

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
            out = run_command(["xwininfo", "-id", hex(wid)], self.session.env, check=False).decode(errors="replace")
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
        out = run_command(["xwininfo", "-children", "-id", hex(self.id)], self.session.env, check=False).decode()
        root = re.search(r"Root window id: (0x[0-9a-f]+)", out)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        if not root or not parent:
            return None
        wid, root_id = self.id, int(root.group(1), 16)
        parent_id = int(parent.group(1), 16)
        while parent_id != root_id:
            wid = parent_id
            out = run_command(["xwininfo", "-children", "-id", hex(wid)], self.session.env, check=False).decode()
            m = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
            if not m:
                return None
            parent_id = int(m.group(1), 16)
        return wid

    def _descendants(self, wid):
        out = run_command(["xwininfo", "-tree", "-id", hex(wid)], self.session.env, check=False).decode(errors="replace")
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]
