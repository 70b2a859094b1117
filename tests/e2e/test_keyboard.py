"""The keyboard: the Tab order through the window, and keys that must do nothing."""

import harness


class Keyboard(harness.SessionTestCase):
    def widget(self, program, stop):
        if stop == "guess":
            return program.guess_button()
        if stop == "again":
            return program.again_button()
        return program.cell(stop)

    @staticmethod
    def name(stop):
        return f"the cell of {stop}" if isinstance(stop, int) else f"the {stop} button"

    def walk(self, program, key, order):
        """Presses key once per step and checks that the focus lands on each stop in turn."""
        for before, after in zip(order, order[1:]):
            self.session.key(key)
            program.wait_focus(self.widget(program, after), f"{key} from {self.name(before)}: the focus")

    def test_tab_order(self):
        program = self.launch()
        dealt = program.play_first_trick()
        order = harness.TAB_ORDER
        # From the guess button on to the again button and round to the cell of 0.
        self.walk(program, "Tab", order[-2:] + order[:1])
        # The whole round once more: down each column, 99 right after 93, the buttons
        # after 98, and back to 0.
        self.walk(program, "Tab", order + order[:1])
        # Shift+Tab walks the same round backwards.
        backwards = tuple(reversed(order))
        self.walk(program, "shift+Tab", order[:1] + backwards)
        program.assert_no_notice(why="walking with Tab pressed a button")
        self.assertEqual(program.cell_texts(), dealt)

    def test_enter_and_escape_press_nothing_in_a_cell(self):
        program = self.launch()
        dealt = program.play_first_trick()
        self.walk(program, "Tab", ("guess", "again", 0, 11))
        cell = program.cell(11)
        for key in ("Return", "KP_Enter", "Escape"):
            self.session.key(key)
            program.assert_no_notice(why=f"{key} in a cell pressed a button")
            self.assertTrue(cell.focused, f"{key} moved the focus off the cell")
        self.assertEqual(program.cell_texts(), dealt)

        # Escape presses no button either, not even the focused one.
        self.walk(program, "shift+Tab", (11, 0, "again", "guess"))
        self.session.key("Escape")
        program.assert_no_notice(why="Escape on the guess button pressed it")
        # Space on the focused guess button presses it.
        self.session.key("space")
        notice = program.wait_notice()
        self.assertTrue(notice.text.startswith(harness.REVEAL_PREFIX))


class KeyboardWithoutWindowManager(harness.SessionTestCase):
    """A bare X server, as in a kiosk: nobody but the program moves the keyboard focus."""

    window_manager = None

    def test_whole_trick_from_the_keyboard(self):
        session = self.session
        program = self.launch()
        watcher = session.watch_top_levels()
        self.addCleanup(watcher.close)
        main = program.main_window()
        watcher.watch_focus(main)
        previous = None
        for i, text in enumerate(harness.NOTICE_TEXTS, 1):
            notice = program.wait_notice(timeout=harness.STARTUP_TIMEOUT, after=previous)
            self.assertEqual(notice.text, text)
            before = watcher.focus_ins(main)
            notice.close("enter")  # waits for the notice to hold the focus first
            harness.wait_until(lambda: watcher.focus_ins(main) > before, harness.ACTION_TIMEOUT,
                               f"the main window to take the X input focus after notice {i}")
            previous = notice
        program.wait_dealt()
        harness.wait_until(lambda: session.input_focus() == main, harness.ACTION_TIMEOUT,
                           "the main window to hold the X input focus after the third notice")
        program.wait_focus(program.guess_button(), "the focus after the deal")
        session.key("Return")
        reveal = program.wait_notice()
        self.assertTrue(reveal.text.startswith(harness.REVEAL_PREFIX), reveal.text)
        reveal.close("escape")
        harness.wait_until(lambda: session.input_focus() == main, harness.ACTION_TIMEOUT,
                           "the main window to hold the X input focus after the reveal")
        program.wait_focus(program.guess_button(), "the focus after the reveal")


class KeyboardLeftOnTheMainWindow(harness.SessionTestCase):
    """A window manager that answers no activation request and leaves the X input focus on the
    main window while the boxes come and go, as weston's Xwayland does on a loaded machine.
    Qt takes a box for focused when it asks to activate it; when the box goes, the server
    reports no focus change, because the focus never moved."""

    window_manager = None

    def test_whole_trick_from_the_keyboard(self):
        from Xlib import X, Xatom
        session = self.session
        x = session.x_connection()
        # All such a window manager shows of itself: it takes activation requests, so the
        # program sends those instead of setting the input focus.
        x.screen().root.change_property(x.intern_atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                        [x.intern_atom("_NET_ACTIVE_WINDOW")])
        x.sync()
        program = self.launch()
        main = program.main_window()
        x.create_resource_object("window", main.id).set_input_focus(X.RevertToParent, X.CurrentTime)
        x.sync()
        previous = None
        for text in harness.NOTICE_TEXTS:
            notice = program.wait_notice(timeout=harness.STARTUP_TIMEOUT, after=previous)
            self.assertEqual(notice.text, text)
            self.press_ok(notice, "Return")
            previous = notice
        program.wait_dealt()
        self.assertEqual(session.input_focus(), main, "the X input focus left the main window")
        program.wait_focus(program.guess_button(), "the focus after the third notice")
        session.key("Return")
        reveal = program.wait_notice()
        self.assertTrue(reveal.text.startswith(harness.REVEAL_PREFIX), reveal.text)
        self.press_ok(reveal, "Escape")
        program.wait_focus(program.guess_button(), "the focus after the reveal")

    def press_ok(self, notice, key):
        text = notice.text
        harness.wait_until(lambda: notice.ok_button().focused, harness.ACTION_TIMEOUT,
                           f"the notice {text!r} to take the keyboard focus")
        self.session.key(key)
        notice.wait_closed(text)
