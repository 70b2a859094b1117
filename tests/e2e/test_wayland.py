"""The program on Qt's own Wayland platform, where there is no X server for it: weston.

weston runs with its X11 back end on the session's private Xvfb, which gives it
a seat: XTest keys pressed on Xvfb reach weston, and weston passes them to the
window that has its keyboard focus. The program gets no DISPLAY, so it cannot
fall back to X11; it is read over the accessibility bus alone, since Wayland
shows no client another client's windows.
"""

import os
import signal
import subprocess
import unittest

import harness
from harness import compositors


class WestonSession(compositors.WaylandSession):
    def __init__(self):
        super().__init__(window_manager=None)

    def start(self):
        super().start()
        self.wayland_display = "korvalin-weston"
        self.spawn("weston", ["weston", "--backend=x11-backend.so", "--width=1280", "--height=1024",
                               f"--socket={self.wayland_display}", "--idle-time=0"], self.env)
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], self.wayland_display)
        harness.wait_until(lambda: os.path.exists(path), harness.STARTUP_TIMEOUT, "weston's Wayland socket")
        # Without a window manager on Xvfb the keyboard follows the pointer: keep it on weston's window.
        self.move_pointer(640, 1000)


def weston_version():
    """weston's (major, minor): its --version says "weston 10.0.1"."""
    words = subprocess.run(["weston", "--version"], capture_output=True, text=True).stdout.split()
    return tuple(int(n) for n in words[1].split(".")[:2])


class Weston(harness.SessionTestCase):
    def make_session(self):
        return WestonSession()

    def test_whole_trick_from_the_keyboard(self):
        session = self.session
        program = session.launch()
        timeout = harness.STARTUP_TIMEOUT
        for text in harness.NOTICE_TEXTS:
            notice = program.wait_dialog(text, timeout)
            pa = harness.pyatspi()
            self.assertTrue(notice.dialog.has_state(pa.STATE_MODAL), f"the notice {text!r} is not modal")
            session.key("Return")
            timeout = harness.ACTION_TIMEOUT
        compositors.deal_and_reveal(self, session, program, program.wait_dialog,
                                    after_deal=lambda dealt: self.leave_and_come_back(program, dealt))
        program.assert_no_dialog("closing the reveal started a trick")

    def leave_and_come_back(self, program, dealt):
        """Away to another client and back, then minimised and restored, as a weston user does it."""
        session = self.session
        # weston gives a new window the focus; its switcher (Super+Tab) brings the main window back.
        other = compositors.other_wayland_client(session, session.wayland_env())
        harness.wait_until(lambda: not compositors.main_active(program), harness.ACTION_TIMEOUT,
                           "the other client to take the focus")
        program.assert_no_dialog("leaving the window started a trick")
        session.key("super+Tab")
        compositors.back_without_a_trick(self, program, dealt, "coming back from another client")
        harness.processes.stop_process(other)

        # Qt's title bar has a minimise button; weston hides the window, and its
        # switcher, the one way back on weston's desktop, shows it again.
        compositors.click_main_title_bar(session, compositors.QT_TITLE_BAR_MINIMISE_OFFSET)
        harness.wait_until(lambda: compositors.main_client_top_right(session.screenshot()) is None,
                           harness.ACTION_TIMEOUT, "weston to hide the minimised window", interval=0.2)
        self.assertFalse(compositors.main_active(program), "the minimised window is still active")
        program.assert_no_dialog("minimising started a trick")
        self.assertTrue(program.running(), f"the program ended on minimising: {program.output().strip()[-300:]}")
        session.key("super+Tab")
        harness.wait_until(lambda: compositors.main_client_top_right(session.screenshot()), harness.ACTION_TIMEOUT,
                           "weston to show the restored window", interval=0.2)
        compositors.back_without_a_trick(self, program, dealt, "restoring from minimised")

    def test_signal_with_a_notice_open_ends_with_status_zero(self):
        program = self.session.launch()
        program.wait_dialog(harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(5.0), 0)

    def test_close_with_a_notice_open_ends_with_status_zero(self):
        # Qt's title bar hands the close to Qt, which drops it for a window that a box blocks.
        program = self.session.launch()
        program.wait_dialog(harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        compositors.click_main_close_button(self.session)
        self.assertEqual(program.wait_exit(5.0), 0)

    def test_maximise_button_leaves_the_window_its_size(self):
        self.check_maximise_leaves_the_window_its_size(
            "a click on the maximise button", lambda: compositors.click_main_maximise_button(self.session))

    def test_maximise_key_leaves_the_window_its_size(self):
        # weston's own key maximises from the compositor's side, the window that has the keyboard:
        # a click on the title bar gives it the main window.
        def maximise():
            compositors.click_main_title_bar(self.session, compositors.QT_TITLE_BAR_CAPTION_OFFSET)
            self.session.key("super+shift+m")
        self.check_maximise_leaves_the_window_its_size("weston's maximise key", maximise)

    # Debian 12's weston 10 ends a client that keeps its fixed size in a maximised configure,
    # which Qt 6.4 does before the program hears of it: the known fault the README names.
    if weston_version() < (14, 0):
        test_maximise_key_leaves_the_window_its_size = unittest.expectedFailure(
            test_maximise_key_leaves_the_window_its_size)

    def check_maximise_leaves_the_window_its_size(self, how, maximise):
        session = self.session
        program = session.launch()
        timeout = harness.STARTUP_TIMEOUT
        for text in harness.NOTICE_TEXTS:
            program.wait_dialog(text, timeout)
            session.key("Return")
            timeout = harness.ACTION_TIMEOUT
        program.wait_dealt()
        maximise()
        harness.assert_stays(lambda: program.running() or f"the program ended with status {program.proc.returncode}: "
                             f"{program.output().strip().splitlines()[-2:]}",
                             harness.QUIET_PERIOD, f"after {how}")
        width = compositors.main_client_width(session.screenshot())
        self.assertEqual(width, harness.CLIENT_SIZE[0], f"the main window's width after {how}")
        compositors.click_main_close_button(session)
        self.assertEqual(program.wait_exit(5.0), 0)

    def test_maximise_button_on_a_notice_leaves_it_open(self):
        session = self.session
        program = session.launch()
        notice = program.wait_dialog(harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        compositors.click_notice_maximise_button(session, notice)
        harness.assert_stays(lambda: program.running() or f"the program ended with status {program.proc.returncode}: "
                             f"{program.output().strip().splitlines()[-2:]}",
                             harness.QUIET_PERIOD, "after a click on a notice's maximise button")
        program.wait_dialog(harness.NOTICE_TEXTS[0])
        compositors.click_main_close_button(session)
        self.assertEqual(program.wait_exit(5.0), 0)
