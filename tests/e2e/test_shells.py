"""The desktop checks on GNOME Shell and KDE's KWin: the program through their Xwayland, and natively.

The desktop comes from KORVALIN_E2E_DESKTOP (run.py --desktop): gnome_xwayland,
gnome_wayland, kde_xwayland or kde_wayland (see shells.py, gnomeshell.py, kwin.py). One program run
goes through every check in turn, as a user would in one sitting; windows and
task lists are read from the compositor, widgets over the accessibility bus.
"""

import os

import harness
from harness import compositors, gnomeshell, kwin

DESKTOP = os.environ.get("KORVALIN_E2E_DESKTOP", "gnome_wayland")
SHELL, MODE = DESKTOP.split("_")
NATIVE = MODE == "wayland"
SESSIONS = {"gnome": gnomeshell.GnomeSession, "kde": kwin.KwinSession}

# How each desktop tells a modal box from another window, as its compositor
# reads it; None where nothing can say it.
MODAL_DIALOGS = {
    "gnome_xwayland": "the X window's _NET_WM_STATE_MODAL",
    "gnome_wayland": "gtk_shell1's set_modal",
    "kde_xwayland": "the X window's _NET_WM_STATE_MODAL",
    # KWin 5.27 offers no Wayland protocol for a modal dialog (xdg_dialog_v1
    # came after it): a native notice is a window with a parent, nothing more.
    "kde_wayland": None,
}
# How long a task list must go on showing what it showed.
SETTLE_PERIOD = 1.0


class ShellDesktop(harness.SessionTestCase):
    window_manager = None
    artifact_suffix = f"-{DESKTOP}"
    test_budget = 150

    def make_session(self):
        return SESSIONS[SHELL](native=NATIVE)

    # -- reading the compositor

    def main(self):
        return harness.wait_until(lambda: self.session.main_window(self.program), harness.STARTUP_TIMEOUT,
                                  "the compositor to show the main window")

    def notice(self):
        """The one notice window the compositor shows, once it shows one."""
        def one():
            shown = self.session.notice_windows(self.program)
            if len(shown) > 1:
                raise AssertionError(f"{len(shown)} notice windows at once: {shown}")
            return shown[0] if shown else None
        return harness.wait_until(one, harness.ACTION_TIMEOUT, "the compositor to show the notice")

    def wait_active(self, which, what):
        """Waits until the compositor makes the window which() finds the active one; returns it."""
        def active():
            window = which()
            return window if window and window.active else None
        try:
            return harness.wait_until(active, harness.ACTION_TIMEOUT, what)
        except harness.WaitTimeout as e:
            raise harness.WaitTimeout(f"{e}; the compositor shows {self.session.windows()}") from None

    def assert_entries(self, count, while_what):
        """Every window list the desktop shows has this many entries, and goes on having them."""
        def as_many():
            lists = self.session.task_lists()
            return all(len(entries) == count for entries in lists.values()) or lists
        try:
            harness.wait_until(lambda: as_many() is True, harness.ACTION_TIMEOUT, "")
        except harness.WaitTimeout:
            pass  # the message below says what the lists show
        harness.assert_stays(as_many, SETTLE_PERIOD, f"the window lists with {count} entries {while_what}")

    def wait_notice_holds_keyboard(self, when):
        """The notice is the program's active window and its button has the focus, and stays so."""
        pa = harness.pyatspi()

        def holds():
            dialog = self.program.dialog_widget()
            return bool(dialog) and dialog.has_state(pa.STATE_ACTIVE) and harness.Notice(
                self.program, None, dialog).ok_button().focused
        try:
            harness.wait_until(holds, harness.ACTION_TIMEOUT, "")
            harness.assert_stays(holds, SETTLE_PERIOD, "")
        except (harness.WaitTimeout, AssertionError):
            self.fail(f"the notice does not hold the keyboard {when}: the compositor shows {self.session.windows()}, "
                      f"the main window is {'' if compositors.main_active(self.program) else 'not '}active in the "
                      f"program")

    def back_without_a_trick(self, dealt, how):
        self.wait_active(lambda: self.session.main_window(self.program),
                         f"the main window to be active again after {how}")
        compositors.back_without_a_trick(self, self.program, dealt, how)

    # -- the checks

    def test_desktop(self):
        self.program = self.session.launch()
        main, notice = self.start_up()
        self.assert_entries(1, "while a notice is open")  # the notice has none of its own
        self.click_main_window_under_the_notice(main)
        self.session.key("Return")
        self.rest_of_the_trick()
        self.close_with_a_notice_open()

    def start_up(self):
        """The first notice, in front of the shown main window, over it, with the focus."""
        self.program.wait_dialog(harness.NOTICE_TEXTS[0], harness.STARTUP_TIMEOUT)
        main = self.main()
        notice = self.wait_active(lambda: self.notice(), "the first notice to be the active window")
        stacking = self.session.stacking()
        self.assertGreater(stacking.index(notice.id), stacking.index(main.id), "the notice is behind the main window")
        self.assertEqual(notice.parent, main.id, "the notice is not the main window's")
        self.assertTrue(main.contains(notice), f"the notice {notice.rect} is not over the main window {main.rect}")
        self.check_modal(notice)
        return main, notice

    def click_main_window_under_the_notice(self, main):
        """The user clicks the main window (or picks it in the dash or task manager): the notice keeps the keyboard.

        Read from the program: after the task manager's activation KWin may list
        an Xwayland main window as the active one while the keys still reach the notice.
        """
        session = self.session
        x, y, w, h = main.rect
        for how, ask in (("a click on the main window", lambda: session.click(x + w * 4 // 5, y + h * 9 // 10)),
                         ("the main window's activation", lambda: session.activate(main))):
            ask()
            self.wait_notice_holds_keyboard(f"after {how}")

    def rest_of_the_trick(self):
        """The other two notices by Enter, the deal, the reveal; away and back in between."""
        session, program = self.session, self.program
        for text in harness.NOTICE_TEXTS[1:]:
            program.wait_dialog(text)
            session.key("Return")
        compositors.deal_and_reveal(self, session, program, lambda text: program.wait_dialog(text),
                                    after_deal=self.away_and_back)
        program.assert_no_dialog("closing the reveal started a trick")

    def close_with_a_notice_open(self):
        """Closed with a notice of the next trick open: the program ends with status 0."""
        session, program = self.session, self.program
        program.again_button().acc.queryAction().doAction(0)
        program.wait_dialog(harness.NOTICE_TEXTS[0])
        session.close(session.main_window(program))
        status = program.wait_exit(5.0)
        self.assertEqual(status, 0, f"the program ended with status {status} when closed with a notice open")

    def check_modal(self, notice):
        how = MODAL_DIALOGS[DESKTOP]
        if how is None:
            return  # nothing to read: see MODAL_DIALOGS
        if SHELL == "gnome":
            self.assertTrue(notice.modal, f"GNOME does not take the notice for a modal dialog ({how})")
            self.assertTrue(self.session.attached(notice), "GNOME does not attach the notice to the main window")
        else:
            window = next(w for w in self.x_windows() if w.transient_for())
            self.assertIn("_NET_WM_STATE_MODAL", window.state(), f"the notice is not modal ({how})")

    def x_windows(self):
        """The program's top-level windows on Xwayland, by process and WM_CLASS."""
        from test_xwayland import WM_CLASS_MARK
        xwayland = self.session.xwayland
        out = harness.run_command(["xdotool", "search", "--pid", str(self.program.pid), "--class", "korvalin"],
                                  xwayland.env, check=False).decode().split()
        windows = [harness.Window(xwayland, int(i)) for i in out]
        return [w for w in windows if WM_CLASS_MARK in w.props("WM_CLASS").get("WM_CLASS", "")]

    def away_and_back(self, dealt):
        main = self.session.main_window(self.program)
        self.switch_away_and_back(main, dealt)
        self.minimise_and_restore(main, dealt)
        self.ask_to_maximise(main, dealt)

    def switch_away_and_back(self, main, dealt):
        """Away to another client and back."""
        session, program = self.session, self.program
        other = session.other_client()
        session.activate(other)
        self.wait_active(lambda: next((w for w in session.windows() if w == other), None),
                         "the other client to become active")
        harness.wait_until(lambda: not compositors.main_active(program), harness.ACTION_TIMEOUT,
                           "the main window to be inactive behind the other client")
        self.assert_entries(2, "with another client beside the program")
        program.assert_no_dialog("leaving the window started a trick")
        session.activate(main)
        self.back_without_a_trick(dealt, "coming back from another client")
        session.close(other)

    def minimise_and_restore(self, main, dealt):
        session, program = self.session, self.program
        session.minimise(main)
        harness.wait_until(lambda: session.main_window(program).minimised, harness.ACTION_TIMEOUT,
                           "the window to be minimised")
        program.assert_no_dialog("minimising started a trick")
        session.activate(main)
        self.back_without_a_trick(dealt, "restoring from minimised")

    def ask_to_maximise(self, main, dealt):
        """No maximise: asked for as the title bar asks, and by the desktop's own key."""
        session, program = self.session, self.program
        for how, ask in (("a maximise request", lambda: session.maximise(main)),
                         (session.maximise_key, lambda: session.key(session.maximise_key))):
            ask()
            program.assert_no_dialog(f"{how} started a trick")  # and the compositor has had its time

            def normal():
                window = session.main_window(program)
                size = tuple(program.main_widget().extents()[2:])
                return (not window.maximised and size == harness.CLIENT_SIZE) or None
            try:
                harness.wait_until(normal, harness.ACTION_TIMEOUT, "")
            except harness.WaitTimeout:
                self.fail(f"the window is maximised or resized after {how}: {session.main_window(program)}, "
                          f"{program.main_widget().extents()[2:]} inside")
            self.back_without_a_trick(dealt, how)
