"""The same checks on every desktop: each window manager with its default configuration, and none.

The desktop comes from KORVALIN_E2E_DESKTOP (run.py --desktop): a window
manager of harness.WINDOW_MANAGERS, or "none" for a bare X server. One program
run goes through every check in turn, as a user would in one sitting.
"""

import os
import re

import harness

DESKTOP = os.environ.get("KORVALIN_E2E_DESKTOP", "openbox")
BARE = DESKTOP == "none"

# Window managers with a maximise key of their own in the default configuration.
MAXIMISE_KEYS = {"fluxbox": "alt+F10"}


class Desktop(harness.SessionTestCase):
    window_manager = None if BARE else DESKTOP
    test_budget = 150

    def setUp(self):
        super().setUp()
        # Away from where the window opens, as after choosing it from a menu: where
        # the focus follows the pointer, the pointer alone must not bring the first focus.
        self.session.move_pointer(harness.SCREEN[0] - 10, harness.SCREEN[1] // 2)
        self.program = self.launch()

    def taskbar_entries(self):
        """The program's windows that a task bar lists: the managed ones that do not skip the task bar.

        A transient dialog is not enough: icewm's task bar, fluxbox's toolbar and
        lxpanel list it as an entry of its own.
        """
        return [w for w in self.program.windows() if "_NET_WM_STATE_SKIP_TASKBAR" not in w.state()]

    def icewm_task_buttons(self):
        """icewm gives each task button a child window of its "TaskPane"."""
        tree = harness.run_command(["xwininfo", "-root", "-tree"], self.session.env).decode(errors="replace")
        lines = tree.splitlines()
        for i, line in enumerate(lines):
            if '"TaskPane"' in line:
                indent = len(line) - len(line.lstrip())
                buttons = 0
                for below in lines[i + 1:]:
                    depth = len(below) - len(below.lstrip())
                    if below.strip() and depth <= indent:
                        break
                    if re.match(r"\s+0x[0-9a-f]+ ", below) and depth == indent + 3:
                        buttons += 1
                return buttons
        raise AssertionError("icewm shows no task bar")

    def fluxbox_icon_buttons(self):
        """fluxbox's toolbar (role "fluxbox-toolbar") gives each entry a shown child window of its widest part, the icon bar.

        The buttons carry no names: every one shown is counted.
        """
        from Xlib import X
        x = self.session.x_connection()
        role = x.intern_atom("WM_WINDOW_ROLE")
        for child in x.screen().root.query_tree().children:
            value = child.get_full_property(role, X.AnyPropertyType)
            if value is not None and bytes(value.value) == b"fluxbox-toolbar":
                iconbar = max(child.query_tree().children, key=lambda part: part.get_geometry().width)
                return sum(1 for button in iconbar.query_tree().children
                           if button.get_attributes().map_state == X.IsViewable)
        raise AssertionError("fluxbox shows no toolbar")

    def fvwm_icon_manager_entries(self):
        """fvwm's default configuration lists the windows in FvwmIconMan, which draws every entry in one window:
        each entry is a band of rows with something drawn on the list's background.
        """
        x = self.session.x_connection()
        root = x.screen().root

        def find(window):
            for child in window.query_tree().children:
                if (child.get_wm_class() or ("", ""))[1] == "FvwmIconMan":
                    return child
                found = find(child)
                if found is not None:
                    return found
            return None
        manager = find(root)
        if manager is None:
            raise AssertionError("fvwm shows no FvwmIconMan")
        size = manager.get_geometry()
        origin = root.translate_coords(manager, 0, 0)
        left, top = origin.x, origin.y
        shot = self.session.screenshot()
        background = bytes(shot.pixel(left + size.width - 1, top + size.height - 1))  # below the last entry
        bands, inside = 0, False
        for row in range(size.height):
            raw = shot.crop((left, top + row, size.width, 1))
            drawn = any(raw[i:i + 3] != background for i in range(0, len(raw), 3))
            bands += drawn and not inside
            inside = drawn
        return bands

    # Window managers whose own task bar is counted, not only read from the windows' properties.
    OWN_TASKBARS = {"icewm": icewm_task_buttons, "fluxbox": fluxbox_icon_buttons, "fvwm": fvwm_icon_manager_entries}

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
        session, program = self.session, self.program

        # Start-up: the first notice in front of the shown, empty main window, holding the focus.
        notice = program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        main = program.main_window()
        self.assertEqual(notice.text, harness.NOTICE_TEXTS[0])
        self.assertTrue(main.viewable(), "the main window is not shown under the first notice")
        notice.wait_focused()
        stacking = self.stacking()
        self.assertGreater(stacking.index(notice.window), stacking.index(main), "the notice is behind the main window")
        self.assertEqual(notice.window.transient_for(), main.id)
        self.assertIn("_NET_WM_STATE_MODAL", notice.window.state())

        # One task bar entry while a notice is open: the notice asks for none of its own.
        if not BARE:
            if DESKTOP in self.OWN_TASKBARS:
                # The notice holds the focus, so the window manager has taken it in; the main window's entry is there.
                count = self.OWN_TASKBARS[DESKTOP].__get__(self)
                own = harness.wait_until(count, harness.ACTION_TIMEOUT, f"{DESKTOP}'s task bar entries")
                self.assertEqual(own, 1, f"{DESKTOP}'s own task bar shows {own} entries while a notice is open")
            self.assertEqual(self.taskbar_entries(), [main], "a task bar lists other than the main window alone")
            self.assertTrue({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= set(notice.window.state()),
                            f"the notice's state is {notice.window.state()}")

        # Enter three times: the deal, and the focus on the guess button in the active main window.
        dealt = program.play_first_trick()
        harness.wait_until(lambda: session.active_window() == main, harness.ACTION_TIMEOUT,
                           "the main window to be active after the third notice")

        # Away to another client and back.
        other = session.other_client()
        self.focus(other)
        harness.wait_until(lambda: session.active_window() == other, harness.ACTION_TIMEOUT,
                           "the other client to become active")
        program.assert_no_notice(why="leaving the window started a trick")
        self.focus(main)
        self.back_without_a_trick(dealt, "coming back from another client")

        if not BARE:
            # Minimised and restored.
            main.minimise()
            harness.wait_until(main.iconic, harness.ACTION_TIMEOUT, "the window to be minimised")
            program.assert_no_notice(why="minimising started a trick")
            main.activate()
            harness.wait_until(main.viewable, harness.ACTION_TIMEOUT, "the window to be restored")
            self.back_without_a_trick(dealt, "restoring from minimised")

            # No maximise: asked for as a task bar asks, and by the window manager's own key.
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
                harness.assert_stays(lambda: True, harness.QUIET_PERIOD, "")  # give the window manager its time
                harness.wait_until(normal, harness.ACTION_TIMEOUT,
                                   f"the window to be its fixed size, not maximised, after {how} "
                                   f"(it is {main.geometry()} with {main.state()})")
            self.assertEqual(main.geometry()[2:], before[2:])
            harness.wait_until(lambda: session.active_window() == main, harness.ACTION_TIMEOUT,
                               "the main window to be active after the maximise requests")
            program.assert_no_notice(why="a maximise request started a trick")

        # Closed with a notice of the next trick open: the program ends with status 0.
        session.click(*program.again_button().centre())
        notice = program.wait_notice()
        if BARE:
            session.delete_window(main)  # what a window manager sends for the close button
        else:
            main.close_via_wm()
        status = program.wait_exit(5.0)
        self.assertEqual(status, 0, f"the program ended with status {status} when closed with a notice open")
