"""The program on Qt's own Wayland platform under sway (wlroots), headless: see compositors.SwaySession."""

import harness
import compositors
from compositors import SwaySession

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
        compositors.deal_and_reveal(self, session, program, lambda text: self.wait_notice_focused(program, text))
        program.assert_no_dialog("closing the reveal started a trick")

    def test_close_with_a_notice_open_exits_zero(self):
        program = self.session.launch()
        self.wait_notice_focused(program, harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        main = harness.wait_until(lambda: self.view_of(program, main=True), harness.ACTION_TIMEOUT,
                                  "sway to show the main window")
        self.session.close_view(main)
        self.assertEqual(program.wait_exit(5.0), 0)
