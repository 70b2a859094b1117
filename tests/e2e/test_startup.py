"""Start-up: what the user sees before touching anything."""

import harness


class StartUp(harness.SessionTestCase):
    def test_first_notice_opens_over_the_visible_empty_window(self):
        program = self.launch()
        notice = program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        main = program.main_window()
        session = self.session

        # The main window is on screen, behind the notice, with every cell empty.
        self.assertTrue(main.viewable(), "the main window is not shown under the first notice")
        texts = program.cell_texts()
        self.assertEqual({n: t for n, t in texts.items() if t}, {}, "cells show text before the first deal")
        self.assertEqual(notice.text, harness.NOTICE_TEXTS[0])
        self.assertEqual(session.active_window(), notice.window, "the first notice is not the active window")
        stacking = session.client_list(stacking=True)
        self.assertGreater(stacking.index(notice.window), stacking.index(main), "the notice is behind the main window")

        # Titles: the notice carries the application title, the main window its caption
        # with doubled spaces around "by"; the two differ only there.
        title = notice.title
        self.assertRegex(title, harness.TITLE_PATTERN)
        self.assertEqual(notice.window.wm_name(), title)
        caption = main.title()
        self.assertEqual(caption, title.replace(" by ", "  by  ", 1))
        self.assertEqual(main.wm_name(), caption)
        # The task bar entry is given the application title, with single spaces.
        self.assertEqual(main.icon_name(), title)

        # One window for a task bar: the notice is a modal dialog transient for the main window.
        self.assertEqual(notice.window.transient_for(), main.id)
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", notice.window.types())
        self.assertIn("_NET_WM_STATE_MODAL", notice.window.state())
        listed = [w for w in program.windows()
                  if w.transient_for() is None
                  and "_NET_WM_STATE_SKIP_TASKBAR" not in w.state()
                  and set(w.types()) <= {"_NET_WM_WINDOW_TYPE_NORMAL"}]
        self.assertEqual(listed, [main], "a task bar would not list exactly the main window")
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", main.state())

        # Client area 681 by 506; the outer window, frame included, centred on the screen.
        x, y, width, height = main.geometry()
        self.assertEqual((width, height), harness.CLIENT_SIZE)
        fx, fy, fw, fh = main.frame_rect()
        screen_w, screen_h = harness.SCREEN
        self.assertEqual((fx, fy), (max(0, (screen_w - fw) // 2), max(0, (screen_h - fh) // 2)),
                         f"the main window (outer {fw}x{fh}) is not centred on the {screen_w}x{screen_h} screen")

        # The notice is centred too.
        nx, ny, nw, nh = notice.window.frame_rect()
        self.assertLessEqual(abs(nx - (screen_w - nw) // 2), 1, "the notice is not centred across")
        self.assertLessEqual(abs(ny - (screen_h - nh) // 2), 1, "the notice is not centred down")

    def test_on_a_screen_smaller_than_the_window_it_starts_at_the_top_left(self):
        self.session.stop()
        self.session = harness.Session(screen=(640, 480))
        self.session.start()
        program = self.launch()
        program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        main = program.main_window()
        fx, fy, fw, fh = main.frame_rect()
        self.assertGreater((fw, fh), (640, 480), "the framed window fits the screen; nothing to clamp")
        self.assertEqual((fx, fy), (0, 0), f"the {fw}x{fh} window on the 640x480 screen is not at the top left")
