"""The program on X11 through weston's Xwayland, as a Wayland session runs X11 programs.

weston runs with its X11 back end on the session's private Xvfb (its seat:
XTest keys pressed there reach weston, and weston passes them on to the
focused Xwayland window) and starts Xwayland on a display it picks itself.
weston's X window manager frames the windows but keeps no _NET_CLIENT_LIST:
the program's windows are found on Xwayland by their process and WM_CLASS.
It also leaves a mapped window an empty _NET_WM_STATE, so a notice's
modality is read over the accessibility bus.
"""

import os
import re

import harness

WM_CLASS_MARK = '"korvalin"'


class XwaylandDisplay:
    """What a harness.Window needs to read windows on Xwayland instead of the session's Xvfb."""

    def __init__(self, env, display):
        self.env, self.display = env, display


class WestonXwaylandSession(harness.Session):
    def __init__(self):
        super().__init__(window_manager=None)
        self.xwayland = None

    def start(self):
        super().start()
        self.spawn("weston", ["weston", "--backend=x11-backend.so", "--width=1280", "--height=1024",
                              "--socket=korvalin-weston", "--idle-time=0", "--xwayland"], self.env)
        log = os.path.join(self.tmp, "weston.log")

        def display():
            with open(log, errors="replace") as f:
                found = re.search(r"xserver listening on display (:\d+)", f.read())
            return found.group(1) if found else None
        name = harness.wait_until(display, harness.STARTUP_TIMEOUT, "weston's Xwayland display")
        self.xwayland = XwaylandDisplay(dict(self.env, DISPLAY=name), name)
        # Without a window manager on Xvfb the keyboard follows the pointer: keep it on weston's window.
        self.move_pointer(640, 1000)

    def launch(self, path=None, args=()):
        path = path or self.program_path
        env = dict(self.xwayland.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = XwaylandProgram(self, path, env, args)
        self.programs.append(program)
        return program

    def active_window(self):
        """_NET_ACTIVE_WINDOW on Xwayland, which weston's window manager keeps."""
        out = harness.run_command(["xprop", "-root", "_NET_ACTIVE_WINDOW"], self.xwayland.env, check=False).decode()
        found = re.search(r"window id # (0x[0-9a-f]+)", out)
        return harness.Window(self.xwayland, int(found.group(1), 16)) if found and int(found.group(1), 16) else None

    def other_client(self, title="Drugi program"):
        """Starts another X client (xmessage) on Xwayland; returns its window once mapped."""
        self.spawn("other-client", ["xmessage", "-title", title, "Drugi program na ekranu"], self.xwayland.env)

        def find():
            out = harness.run_command(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                      self.xwayland.env, check=False).decode().split()
            return harness.Window(self.xwayland, int(out[0])) if out else None
        return harness.wait_until(find, harness.STARTUP_TIMEOUT, "the other X client's window")

    def delete_window(self, window):
        """WM_DELETE_WINDOW on Xwayland, as weston's frame's close button sends it."""
        harness.Session.delete_window(XwaylandCloser(self.xwayland), window)


class XwaylandCloser:
    """Session.delete_window's needs, on Xwayland: an X connection of the harness's own."""

    def __init__(self, xwayland):
        from Xlib import display
        self._x = display.Display(xwayland.display)

    def x_connection(self):
        return self._x


class XwaylandProgram(harness.Program):
    def windows(self):
        """The program's top-level client windows on Xwayland, by process and WM_CLASS."""
        xwayland = self.session.xwayland
        tree = harness.run_command(["xwininfo", "-root", "-tree"], xwayland.env, check=False).decode(errors="replace")
        out = []
        for wid in sorted({int(i, 16) for i in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M)}):
            window = harness.Window(xwayland, wid)
            props = window.props("WM_CLASS", "_NET_WM_PID")
            if WM_CLASS_MARK in props.get("WM_CLASS", "") and window.pid() == self.pid:
                out.append(window)
        return out


class WestonXwayland(harness.SessionTestCase):
    test_budget = 60

    def make_session(self):
        return WestonXwaylandSession()

    def test_trick_from_the_keyboard(self):
        program = self.session.launch()
        main = program.main_window()
        dealt = self.three_notices_by_enter(program, main)
        self.away_and_back(program, main, dealt)
        # Nothing to minimise with: weston's window manager draws no minimise button
        # and leaves a WM_CHANGE_STATE to IconicState unanswered (the window stays mapped).
        self.ask_to_maximise(program, main)

    def three_notices_by_enter(self, program, main):
        """Each notice transient for the main window, modal, with the focus, closed by Enter; returns the cells."""
        notice = program.wait_notice(harness.STARTUP_TIMEOUT)
        for i, text in enumerate(harness.NOTICE_TEXTS):
            self.assertEqual(notice.text, text)
            self.assertEqual(notice.window.transient_for(), main.id,
                             f"the notice {text!r} is not transient for the main window")
            # By the accessibility bus: weston's window manager leaves the mapped box an empty _NET_WM_STATE.
            self.assertTrue(notice.dialog.has_state(harness.pyatspi().STATE_MODAL), f"the notice {text!r} is not modal")
            harness.wait_until(lambda: notice.ok_button().focused, harness.ACTION_TIMEOUT,
                               f"the notice {text!r} to take the keyboard focus")
            self.session.key("Return")
            notice.wait_closed(text)
            if i + 1 < len(harness.NOTICE_TEXTS):
                notice = program.wait_notice(after=notice)
        dealt = program.wait_dealt()
        program.wait_focus(program.guess_button(), "the focus after the third notice")
        program.assert_no_notice(why="closing the third notice started another trick")
        return dealt

    def away_and_back(self, program, main, dealt):
        """Away to another client and back by weston's switcher (Super+Tab)."""
        session = self.session
        other = session.other_client()
        harness.wait_until(lambda: session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")
        program.assert_no_notice(why="leaving the window started a trick")
        session.key("super+Tab")
        harness.wait_until(lambda: session.active_window() == main, harness.ACTION_TIMEOUT,
                           "the main window to be active again after coming back from another client")
        program.assert_no_notice(why="coming back from another client started a trick")
        program.wait_focus(program.guess_button(), "the focus after coming back from another client")
        self.assertEqual(program.cell_texts(), dealt, "the cells changed after coming back from another client")

    def ask_to_maximise(self, program, main):
        """No maximise: asked for as a task bar asks (weston's window manager offers no
        maximise button), and by weston's own key, which sizes the window to the
        work area without a _NET_WM_STATE of its own."""
        session = self.session
        asks = [("a maximise request", lambda: main.request_state("add", "maximized_vert", "maximized_horz")),
                ("weston's maximise key", lambda: session.key("super+shift+m"))]
        for how, ask in asks:
            ask()
            program.assert_no_notice(why=f"{how} started a trick")  # and the window manager has had its time
            harness.wait_until(lambda: main.geometry()[2:] == harness.CLIENT_SIZE, harness.ACTION_TIMEOUT,
                               f"the window to be its fixed size after {how} (it is {main.geometry()})")
            self.assertFalse([a for a in main.state() if a.startswith("_NET_WM_STATE_MAXIMIZED")],
                             f"the window is maximised after {how}: {main.state()}")
            self.assertEqual(session.active_window(), main, f"the main window is not active after {how}")
        program.wait_focus(program.guess_button(), "the focus after the maximise requests")

    def test_close_with_a_notice_open_exits_zero(self):
        session = self.session
        program = session.launch()
        main = program.main_window()
        program.wait_notice(harness.STARTUP_TIMEOUT)
        session.delete_window(main)
        self.assertEqual(program.wait_exit(5.0), 0)
