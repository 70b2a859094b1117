"""The real window at Qt scale factors on an X server: its size in device
pixels, and where its colours fall. With --artifacts, the factors 1 and 2 save
the window's picture (window-1x.png, window-2x.png).
Run with tests/e2e/run.py.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import ACTION_TIMEOUT, wait_until  # noqa: E402


class HighDpiTest(harness.SessionTestCase):
    """The real window at Qt scale factors on an X server: its size in device pixels."""

    def check_factor(self, factor, device_size, screenshot=None):
        self.session.stop()
        self.session = harness.Session(screen=(1600, 1200))
        self.session.start()
        self.session.env["QT_SCALE_FACTOR"] = str(factor)
        program = self.launch()
        program.close_notices(["enter"] * 3)
        main = program.main_window()
        wait_until(lambda: main.geometry() and main.geometry()[2:] == device_size, ACTION_TIMEOUT,
                   f"the window at {device_size[0]}x{device_size[1]} device pixels; it is {main.geometry()}")
        program.wait_dealt()
        program.wait_focus(program.guess_button(), "the focus on the guess button")

        # Silver where nothing stands, the cells' white inside, the guess caption red: at scaled places.
        x, y, w, h = main.geometry()
        shot = self.session.screenshot()

        def scaled(v):
            return int(v * factor + 0.5)  # rounded as Qt rounds

        def at(px, py):
            return shot.pixel(x + scaled(px), y + scaled(py))
        for point in ((2, 2), (678, 2), (2, 503), (678, 503), (300, 80)):
            self.assertEqual(at(*point), (192, 192, 192), point)
        for n in range(100):
            cx, cy = harness.cell_origin(n)
            self.assertEqual(at(cx + 34, cy + 10), (255, 255, 255), f"inside the cell of {n}")
            self.assertEqual(at(cx - 1, cy + 10), (192, 192, 192), f"left of the cell of {n}")
        bx, by, bw, bh = harness.GUESS_BUTTON_RECT
        self.assertGreater(shot.count((255, 0, 0), (x + scaled(bx), y + scaled(by), scaled(bw), scaled(bh))), 50)
        if screenshot and harness.ARTIFACTS:
            path = os.path.join(harness.ARTIFACTS, screenshot)
            os.makedirs(harness.ARTIFACTS, exist_ok=True)
            subprocess.run(["import", "-window", hex(main.id), "-frame", "-strip", path], env=self.session.env,
                           check=True, timeout=ACTION_TIMEOUT)
            print(f"\nsaved {path}")

    def test_factor_1(self):
        self.check_factor(1, (681, 506), screenshot="window-1x.png")

    def test_factor_1_5(self):
        self.check_factor(1.5, (1022, 759))

    def test_factor_2(self):
        self.check_factor(2, (1362, 1012), screenshot="window-2x.png")


if __name__ == "__main__":
    unittest.main()
