"""The program on Qt's own Wayland platform under sway (wlroots), headless: see compositors.SwaySession."""

import harness
from harness import compositors
from harness.compositors import SwaySession

MAIN_CAPTION_MARK = "  by  "  # the main window's caption; a notice carries the application title


class Sway(harness.SessionTestCase):
    test_budget = 60

    def make_session(self):
        return SwaySession()

    def view_of(self, program, main):
        views = [v for v in self.session.views() if v.get("pid") == program.pid
                 and (MAIN_CAPTION_MARK in (v.get("name") or "")) == main]
        return views[0] if len(views) == 1 else None

    def wait_notice_focused(self, program, text, timeout=harness.ACTION_TIMEOUT):
        """The notice holds the focus twice over: sway focuses its window, Qt its button."""
        notice = program.wait_dialog(text, timeout)
        focused = harness.wait_until(
            lambda: (v := self.session.focused_view()) and v.get("pid") == program.pid and v,
            harness.ACTION_TIMEOUT, f"sway to focus the notice {text!r}")
        self.assertNotIn(MAIN_CAPTION_MARK, focused.get("name"), f"sway focuses the main window, not {text!r}")
        self.assertTrue(notice.dialog.has_state(harness.pyatspi().STATE_MODAL), f"the notice {text!r} is not modal")
        return notice

    def test_whole_trick_from_the_keyboard(self):
        session = self.session
        program = session.launch()
        timeout = harness.STARTUP_TIMEOUT
        for text in harness.NOTICE_TEXTS:
            self.wait_notice_focused(program, text, timeout)
            session.key("Return")
            timeout = harness.ACTION_TIMEOUT
        compositors.deal_and_reveal(self, session, program, lambda text: self.wait_notice_focused(program, text),
                                    after_deal=lambda dealt: self.leave_and_come_back(program, dealt))
        program.assert_no_dialog("closing the reveal started a trick")

    def leave_and_come_back(self, program, dealt):
        """Away to another client and back, then hidden and shown again, as a sway user does it."""
        session = self.session
        main = self.view_of(program, main=True)
        other = compositors.other_wayland_client(session, session.wayland_env())
        harness.wait_until(lambda: (v := session.focused_view()) and v.get("pid") == other.pid,
                           harness.ACTION_TIMEOUT, "sway to focus the other client")
        harness.wait_until(lambda: not compositors.main_active(program), harness.ACTION_TIMEOUT,
                           "the main window to be inactive behind the other client")
        program.assert_no_dialog("leaving the window started a trick")
        session.swaymsg(f"[con_id={main['id']}]", "focus")
        self.come_back(program, dealt, "coming back from another client")
        harness.processes.stop_process(other)

        # sway has no minimising (it ignores xdg_toplevel.set_minimized); its
        # scratchpad is where a sway user puts a window away and takes it back from.
        session.swaymsg(f"[con_id={main['id']}]", "move", "scratchpad")
        harness.wait_until(lambda: not self.view_of(program, main=True)["visible"], harness.ACTION_TIMEOUT,
                           "sway to hide the window in its scratchpad")
        harness.wait_until(lambda: not compositors.main_active(program), harness.ACTION_TIMEOUT,
                           "the hidden window to be inactive")
        program.assert_no_dialog("hiding the window started a trick")
        session.swaymsg(f"[con_id={main['id']}]", "scratchpad", "show")
        self.come_back(program, dealt, "showing the window from the scratchpad")

    def come_back(self, program, dealt, how):
        harness.wait_until(lambda: (v := self.session.focused_view()) and v.get("pid") == program.pid,
                           harness.ACTION_TIMEOUT, f"sway to focus the program after {how}")
        compositors.back_without_a_trick(self, program, dealt, how)
        self.assertIn(MAIN_CAPTION_MARK, self.session.focused_view().get("name"), f"sway focuses a notice after {how}")

    def test_close_with_a_notice_open_exits_zero(self):
        program = self.session.launch()
        self.wait_notice_focused(program, harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        main = harness.wait_until(lambda: self.view_of(program, main=True), harness.ACTION_TIMEOUT,
                                  "sway to show the main window")
        self.session.close_view(main)
        self.assertEqual(program.wait_exit(5.0), 0)
