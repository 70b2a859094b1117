"""The first trick starts by itself once; coming back to the window never starts another."""

import harness


class ActivationRule(harness.SessionTestCase):
    def back_without_a_trick(self, program, dealt, how):
        """After the window is active again with the focus on the guess button, nothing starts."""
        main = program.main_window()
        harness.wait_until(lambda: self.session.active_window() in program.windows(), harness.ACTION_TIMEOUT,
                           f"the program to be active again after {how}")
        program.assert_no_notice(why=f"{how} started a trick")
        self.assertEqual(self.session.active_window(), main, f"the main window is not active after {how}")
        program.wait_focus(program.guess_button(), f"the focus after {how}")
        self.assertEqual(program.cell_texts(), dealt, f"the cells changed after {how}")

    def test_switching_to_another_client_and_back(self):
        program = self.launch()
        dealt = program.play_first_trick()
        main = program.main_window()
        other = self.session.other_client()

        # Away by a click on the other client, back by a click on the title bar.
        self.session.click(*other.title_bar_point())
        harness.wait_until(lambda: self.session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")
        program.assert_no_notice(why="leaving the window started a trick")
        self.session.click(*main.title_bar_point())
        self.back_without_a_trick(program, dealt, "a click back on the title bar")

        # Away and back the way a task bar switches windows.
        other.activate()
        harness.wait_until(lambda: self.session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")
        main.activate()
        self.back_without_a_trick(program, dealt, "activation from the task bar")

    def test_a_notice_closed_while_another_client_is_active_leaves_it_in_front(self):
        program = self.launch()
        third = program.close_notices(("enter", "enter"))
        third = program.wait_notice(after=third)
        self.assertEqual(third.text, harness.NOTICE_TEXTS[2])
        main = program.main_window()
        other = self.session.other_client()
        other.activate()
        harness.wait_until(lambda: self.session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")

        # The last notice of the trick closed from outside, as a task bar's Close does.
        third.window.close_via_wm()
        third.wait_closed()
        program.wait_dealt()

        def other_in_front():
            stacking = self.session.client_list(stacking=True)
            return self.session.active_window() == other and stacking.index(other) > stacking.index(main)
        harness.assert_stays(other_in_front, harness.QUIET_PERIOD,
                             "the other client to stay active and above the main window")

    def test_minimising_and_restoring(self):
        program = self.launch()
        dealt = program.play_first_trick()
        main = program.main_window()
        for minimise, how in ((lambda: self.session.click(*main.iconify_button()), "the iconify button"),
                              (main.minimise, "a minimise request")):
            minimise()
            harness.wait_until(main.iconic, harness.ACTION_TIMEOUT, f"the window to be minimised by {how}")
            program.assert_no_notice(why=f"minimising by {how} started a trick")
            main.activate()
            harness.wait_until(main.viewable, harness.ACTION_TIMEOUT, "the window to be restored")
            self.back_without_a_trick(program, dealt, f"restoring after {how}")

    def test_closing_notices_starts_no_trick(self):
        program = self.launch()
        program.play_first_trick(("enter", "ok", "escape"))
        program.assert_no_notice(why="closing the third notice started another trick")
        self.session.key("Return")
        program.wait_notice().close("enter")
        program.assert_no_notice(why="closing the reveal started a trick")
        self.assertEqual({n: t for n, t in program.cell_texts().items() if t}, {}, "the table is not empty")

    def test_again_button_starts_a_trick(self):
        program = self.launch()
        dealt = program.play_first_trick()
        self.session.click(*program.again_button().centre())
        notice = None
        for text in harness.NOTICE_TEXTS:
            notice = program.wait_notice(after=notice)
            self.assertEqual(notice.text, text)
            # The old symbols stay until the third notice is closed.
            self.assertEqual(program.cell_texts(), dealt, f"the cells changed while {text!r} was open")
            notice.close("enter")
        fresh = program.wait_dealt(unlike=dealt)
        program.wait_focus(program.guess_button(), "the focus after the new deal")
        keys = {fresh[n] for n in harness.KEY_NUMBERS}
        self.assertEqual(len(keys), 1, "the new deal's key cells differ")
        program.assert_no_notice(why="the new trick opened a fourth notice")

        # After a reveal, the again button shows its notices over the empty table.
        self.session.key("Return")
        program.wait_notice().close("enter")
        self.session.click(*program.again_button().centre())
        program.wait_notice()
        self.assertEqual({n: t for n, t in program.cell_texts().items() if t}, {},
                         "the notices of a trick after a reveal are not over an empty table")
