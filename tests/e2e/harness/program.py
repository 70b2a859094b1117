"""The program under test and its notices: its process, its windows on the X
server and its widgets on the accessibility bus, and the user's way through a
trick."""

import os
import subprocess
import sys

from .atspi import Widget, pyatspi
from .layout import AGAIN_BUTTON_RECT, GUESS_BUTTON_RECT, NOTICE_TEXTS, cell_origin
from .processes import die_with_parent
from .waiting import (ACTION_TIMEOUT, QUIET_PERIOD, STARTUP_TIMEOUT, WM_RETRY_AFTER, WaitTimeout, assert_stays,
                      wait_until)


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
            if child.role != pyatspi().ROLE_PUSH_BUTTON:
                value = child.text or child.name
                if value:
                    return value
        return ""

    def ok_button(self):
        for child in self.dialog.children():
            if child.role == pyatspi().ROLE_PUSH_BUTTON:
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
        # The text is passed when it was read before the box went; otherwise it is read only if the box
        # stays open: read at once, it could race the close (the box's objects gone from the bus).
        what = (lambda: f"the notice {self.text!r} to close") if text is None else f"the notice {text!r} to close"
        wait_until(lambda: self.window not in self.program.notice_windows(), ACTION_TIMEOUT, what)


class Program:
    """The program under test, started in a Session."""

    def __init__(self, session, path, env, args=()):
        self.session = session
        self.path = path
        self.log = os.path.join(session.tmp, f"program-{len(session.programs)}.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen([path, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                                         stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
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
            dialog = self.dialog_widget()
            return Notice(self, shown[0], dialog) if dialog else None
        return wait_until(find, timeout, "a notice to open")

    def assert_no_notice(self, duration=QUIET_PERIOD, why="no notice may open"):
        def none_open():
            shown = self.notice_windows()
            if not shown:
                return True
            dialog = self.dialog_widget()
            return f"a notice opened: {Notice(self, shown[0], dialog).text if dialog else shown[0].title()!r}"
        assert_stays(none_open, duration, why)

    # -- the accessibility bus

    def application(self, timeout=STARTUP_TIMEOUT):
        """The program's accessible application object, once it has registered."""
        if self._app is None:
            pa = pyatspi()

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

    def dialog_widget(self):
        shown = [w for w in self._top_levels() if w.role in (pyatspi().ROLE_DIALOG, pyatspi().ROLE_ALERT) and w.showing]
        return shown[0] if len(shown) == 1 else None

    def main_widget(self):
        """The accessible main window: the top level that is not a box and holds the table."""
        if self._main_widget is None:
            def find():
                for w in self._top_levels():
                    if w.role not in (pyatspi().ROLE_DIALOG, pyatspi().ROLE_ALERT) and any(
                            c.role == pyatspi().ROLE_TABLE for c in w.children()):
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

    def table(self):
        """The table of the cells: the one table among the main window's children."""
        tables = [c for c in self.main_widget().children() if c.role == pyatspi().ROLE_TABLE]
        if len(tables) != 1:
            raise AssertionError(f"the main window holds {len(tables)} tables")
        return tables[0]

    def cells(self):
        """All 100 cells, by number. Found by where they stand, which holds whatever they are named."""
        if self._cells is None:
            main = self.main_widget()
            mx, my, _, _ = main.extents()
            by_place = {}
            for child in self.table().children():
                if child.role == pyatspi().ROLE_TEXT:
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
            self._buttons["guess"] = self._at(pyatspi().ROLE_PUSH_BUTTON, GUESS_BUTTON_RECT[:2])
        return self._buttons["guess"]

    def again_button(self):
        """The again button ("Ponovo???"), found by where it stands."""
        if "again" not in self._buttons:
            self._buttons["again"] = self._at(pyatspi().ROLE_PUSH_BUTTON, AGAIN_BUTTON_RECT[:2])
        return self._buttons["again"]

    def label_at(self, origin):
        return self._at(pyatspi().ROLE_LABEL, origin)

    def focus_widget(self):
        """The main window's widget that holds the keyboard focus, or None."""
        for child in self.main_widget().children() + self.table().children():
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
            notices = [Notice(self, w, self.dialog_widget()).text if self.dialog_widget() else w.title()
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
            # The first may come with the program's start-up, which a busy machine makes slow.
            notice = self.wait_notice(timeout=STARTUP_TIMEOUT if previous is None else ACTION_TIMEOUT, after=previous)
            if notice.text != text:
                raise AssertionError(f"notice shows {notice.text!r}, expected {text!r}")
            notice.close(way)
            previous = notice
        return previous
