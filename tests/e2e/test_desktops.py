"""The same checks on every desktop: each window manager with its default configuration, and none.

The desktop comes from KORVALIN_E2E_DESKTOP (run.py --desktop): a window
manager of harness.WINDOW_MANAGERS, or "none" for a bare X server; beside
three window managers the session runs a panel (PANELS), whose task list is
counted. One program run goes through every check in turn, as a user would in
one sitting.
"""

import os

import harness

DESKTOP = os.environ.get("KORVALIN_E2E_DESKTOP", "openbox")
BARE = DESKTOP == "none"

# Window managers with a maximise key of their own in the default configuration.
MAXIMISE_KEYS = {"fluxbox": "alt+F10"}
# The panel that a desktop runs beside its window manager: LXDE's lxpanel beside
# openbox, Xfce's beside xfwm4, and tint2 beside fluxbox. Their task lists are
# counted as the task bars icewm and fluxbox draw themselves, and fvwm's FvwmIconMan.
PANELS = {"openbox": "lxpanel", "xfwm4": "xfce4-panel", "fluxbox": "tint2"}
# How long a task bar must go on showing what it showed: it follows the window
# manager within milliseconds, even on a loaded machine.
SETTLE_PERIOD = 1.0


class Desktop(harness.SessionTestCase):
    window_manager = None if BARE else DESKTOP
    artifact_suffix = f"-{DESKTOP}"
    test_budget = 150

    def setUp(self):
        super().setUp()
        # Away from where the window opens, as after choosing it from a menu: where
        # the focus follows the pointer, the pointer alone must not bring the first focus.
        self.session.move_pointer(harness.SCREEN[0] - 10, harness.SCREEN[1] // 2)
        self.program = self.launch()

    def make_session(self):
        return harness.Session(window_manager=self.window_manager, panel=PANELS.get(DESKTOP))

    def taskbar_entries(self):
        """The program's windows that a task bar lists: the managed ones that do not skip the task bar.

        A transient dialog is not enough: icewm's task bar, fluxbox's toolbar and
        lxpanel list it as an entry of its own.
        """
        return [w for w in self.program.windows() if "_NET_WM_STATE_SKIP_TASKBAR" not in w.state()]

    def assert_shown_entries(self, count, while_what, settle=False):
        """Checks that every task bar the desktop shows has this many entries; with settle, for a while on.

        The task bar follows the window manager's client list on its own time:
        it first has to show the entries that are there, and an entry too many
        would come soon after.
        """
        for taskbar in self.session.taskbars:
            self.assert_entries_of(taskbar, count, while_what, settle)

    def assert_entries_of(self, taskbar, count, while_what, settle):
        def enough():
            entries = taskbar.entries()
            return entries if len(entries) >= count else None
        entries = harness.wait_until(enough, harness.ACTION_TIMEOUT,
                                     f"{taskbar.name}'s task bar to show {count} entries {while_what}")
        self.assertEqual(len(entries), count, f"{taskbar.name}'s task bar {while_what}: {entries}")
        if settle:
            def as_many():
                entries = taskbar.entries()
                return len(entries) == count or f"{len(entries)} entries: {entries}"
            harness.assert_stays(as_many, SETTLE_PERIOD, f"{taskbar.name}'s task bar {while_what}")

    def stacking(self):
        if BARE:
            return self.session.client_list()  # the root's children, bottom to top
        return self.session.client_list(stacking=True)

    def back_without_a_trick(self, dealt, how):
        program, main = self.program, self.program.main_window()
        harness.wait_until(lambda: self.session.active_window() == main, harness.ACTION_TIMEOUT,
                           f"the main window to be active again after {how}")
        program.assert_no_notice(why=f"{how} started a trick")
        program.wait_focus(program.guess_button(), f"the focus after {how}")
        self.assertEqual(program.cell_texts(), dealt, f"the cells changed after {how}")

    def focus(self, window):
        """Gives a window the focus as the desktop does: a window manager's activation, or the X focus."""
        if BARE:
            self.session.xdotool("windowfocus", window.id)
        else:
            window.activate()

    def test_desktop(self):
        notice, main = self.start_up()
        if not BARE:
            self.one_taskbar_entry(notice, main)
        dealt = self.enter_three_times(main)
        self.away_and_back(main, dealt)
        if not BARE:
            self.minimise_and_restore(main, dealt)
            self.ask_to_maximise(main)
        self.close_with_a_notice_open(main)

    def start_up(self):
        """The first notice in front of the shown, empty main window, holding the focus."""
        program = self.program
        notice = program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        main = program.main_window()
        self.assertEqual(notice.text, harness.NOTICE_TEXTS[0])
        self.assertTrue(main.viewable(), "the main window is not shown under the first notice")
        notice.wait_focused()
        stacking = self.stacking()
        self.assertGreater(stacking.index(notice.window), stacking.index(main), "the notice is behind the main window")
        self.assertEqual(notice.window.transient_for(), main.id)
        self.assertIn("_NET_WM_STATE_MODAL", notice.window.state())
        return notice, main

    def one_taskbar_entry(self, notice, main):
        """One task bar entry while a notice is open: the notice asks for none of its own."""
        if self.session.taskbars:
            self.assert_shown_entries(1, "while a notice is open", settle=True)
        self.assertEqual(self.taskbar_entries(), [main], "a task bar lists other than the main window alone")
        self.assertTrue({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= set(notice.window.state()),
                        f"the notice's state is {notice.window.state()}")

    def enter_three_times(self, main):
        """The deal, and the focus on the guess button in the active main window; returns the cells."""
        dealt = self.program.play_first_trick()
        harness.wait_until(lambda: self.session.active_window() == main, harness.ACTION_TIMEOUT,
                           "the main window to be active after the third notice")
        return dealt

    def away_and_back(self, main, dealt):
        """Away to another client and back."""
        session = self.session
        other = session.other_client()
        self.focus(other)
        harness.wait_until(lambda: session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")
        if session.taskbars:
            # What the count reads is what the task bar shows: another client's entry, too.
            self.assert_shown_entries(2, "with another client beside the program")
        self.program.assert_no_notice(why="leaving the window started a trick")
        self.focus(main)
        self.back_without_a_trick(dealt, "coming back from another client")

    def minimise_and_restore(self, main, dealt):
        main.minimise()
        harness.wait_until(main.iconic, harness.ACTION_TIMEOUT, "the window to be minimised")
        self.program.assert_no_notice(why="minimising started a trick")
        main.activate()
        harness.wait_until(main.viewable, harness.ACTION_TIMEOUT, "the window to be restored")
        self.back_without_a_trick(dealt, "restoring from minimised")

    def ask_to_maximise(self, main):
        """No maximise: asked for as a task bar asks, and by the window manager's own key."""
        session = self.session
        before = main.geometry()
        asks = [("a maximise request", lambda: main.request_state("add", "maximized_vert", "maximized_horz"))]
        if DESKTOP in MAXIMISE_KEYS:
            asks.append((MAXIMISE_KEYS[DESKTOP], lambda: session.key(MAXIMISE_KEYS[DESKTOP])))
        for how, ask in asks:
            ask()

            def normal():
                maximised = [a for a in main.state() if a.startswith("_NET_WM_STATE_MAXIMIZED")]
                size = main.geometry()[2:]
                return not maximised and size == harness.CLIENT_SIZE
            # The window manager answers when it will, and may maximise first; the
            # window must end at its size and stay there.
            harness.wait_settled(normal, harness.QUIET_PERIOD, harness.ACTION_TIMEOUT,
                                 lambda: f"the window to be its fixed size, not maximised, after {how} "
                                         f"(it is {main.geometry()} with {main.state()})")
        self.assertEqual(main.geometry()[2:], before[2:])
        harness.wait_until(lambda: session.active_window() == main, harness.ACTION_TIMEOUT,
                           "the main window to be active after the maximise requests")
        self.program.assert_no_notice(why="a maximise request started a trick")

    def close_with_a_notice_open(self, main):
        """Closed with a notice of the next trick open: the program ends with status 0."""
        program = self.program
        self.session.click(*program.again_button().centre())
        program.wait_notice()
        if BARE:
            self.session.delete_window(main)  # what a window manager sends for the close button
        else:
            main.close_via_wm()
        status = program.wait_exit(5.0)
        self.assertEqual(status, 0, f"the program ended with status {status} when closed with a notice open")
