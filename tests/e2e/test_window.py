"""What the window manager may do with the main window: move and minimise, never resize or maximise."""

import harness

MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


class WindowManagement(harness.SessionTestCase):
    def dealt_window(self):
        program = self.launch()
        program.play_first_trick()
        return program, program.main_window()

    def assert_unchanged(self, main, rect, after):
        self.session.wm_barrier(main)
        self.assertEqual(main.geometry(), rect, f"the window changed after {after}")
        self.assertEqual(MAXIMISED & set(main.state()), set(), f"the window is maximised after {after}")

    def test_cannot_be_maximised_or_resized(self):
        program, main = self.dealt_window()
        allowed = set(main.allowed_actions())
        self.assertEqual({"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                          "_NET_WM_ACTION_RESIZE"} & allowed, set())
        self.assertLessEqual({"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}, allowed)
        rect = main.geometry()
        self.assertEqual(rect[2:], harness.CLIENT_SIZE)

        main.request_state("add", "maximized_vert", "maximized_horz")
        self.assert_unchanged(main, rect, "a maximise request")
        self.session.click(*main.title_bar_point(), repeat=2)
        self.assert_unchanged(main, rect, "a double click on the title bar")

        fx, fy, fw, fh = main.frame_rect()
        corner = (fx + fw - 2, fy + fh - 2)
        self.session.drag(main, corner, (corner[0] + 120, corner[1] + 90))
        self.assert_unchanged(main, rect, "dragging the bottom-right corner")
        right_edge = (fx + fw - 1, fy + fh // 2)
        self.session.drag(main, right_edge, (right_edge[0] + 100, right_edge[1]))
        self.assert_unchanged(main, rect, "dragging the right edge")
        inside = (rect[0] + 5, rect[1] + 5)
        self.session.drag(main, inside, (inside[0] + 80, inside[1] + 60), button=3, modifier="alt")
        self.assert_unchanged(main, rect, "an Alt+right-button drag")

    def test_can_be_moved_and_minimised(self):
        program, main = self.dealt_window()
        x, y, w, h = main.geometry()
        start = main.title_bar_point()
        self.session.drag(main, start, (start[0] - 200, start[1] - 150))
        moved = (x - 200, y - 150, w, h)
        self.session.wm_barrier(main)
        self.assertEqual(main.geometry(), moved, "dragging the title bar did not move the window along")

        # It stays where it was put: a new trick does not centre it again.
        self.session.click(*program.again_button().centre())
        program.close_notices(("enter", "enter", "enter"))
        program.wait_focus(program.guess_button(), "the focus after the new deal")
        self.session.wm_barrier(main)
        self.assertEqual(main.geometry(), moved, "the window moved during a trick")

        self.session.click(*main.iconify_button())
        harness.wait_until(main.iconic, harness.ACTION_TIMEOUT, "the window to be minimised")
        self.assertIn("_NET_WM_STATE_HIDDEN", main.state())
        main.activate()
        harness.wait_until(lambda: main.viewable() and not main.iconic(), harness.ACTION_TIMEOUT,
                           "the window to be restored")
        self.assertEqual(main.geometry(), moved, "restoring put the window elsewhere")
