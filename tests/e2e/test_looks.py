"""The colours of the dealt window, as drawn on the screen; the screenshot is kept."""

import collections

import harness

SILVER = (192, 192, 192)
NAVY = (0, 0, 128)
RED = (255, 0, 0)


def inks(image, rect, background):
    """The colours drawn in a rectangle other than its background, most frequent first."""
    raw = image.crop(rect)
    counts = collections.Counter(raw[i:i + 3] for i in range(0, len(raw), 3))
    return [(tuple(c), n) for c, n in counts.most_common() if tuple(c) != background]


class Looks(harness.SessionTestCase):
    def test_colours_of_the_dealt_window(self):
        program = self.launch()
        program.play_first_trick()
        program.wait_painted_deal()
        self.session.move_pointer(5, self.session.screen[1] - 5)  # no hover effects on what is measured
        self.save_screenshot("dealt-window.png")
        image = self.session.screenshot()
        x, y, w, h = program.main_window().geometry()

        # Silver is the window's own background: the most frequent colour of the client area,
        # and the colour of its margins.
        client = inks(image, (x, y, w, h), background=None)
        self.assertEqual(client[0][0], SILVER, f"the window's most frequent colour is {client[0][0]}")
        for corner in ((x + 2, y + 2), (x + w - 3, y + 2), (x + w - 3, y + h - 3), (x + 2, y + h - 3)):
            self.assertEqual(image.pixel(*corner), SILVER, f"the window's corner {corner} is not silver")

        # The two instruction lines are written in navy on silver.
        for name, origin in (("upper", harness.LABEL20_ORIGIN), ("lower", harness.LABEL10_ORIGIN)):
            label = program.label_at(origin)
            rect = label.extents()
            self.assertEqual(image.pixel(rect[0], rect[1]), SILVER, f"the {name} line is not on silver")
            drawn = inks(image, rect, SILVER)
            self.assertTrue(drawn, f"nothing is drawn in the {name} instruction line")
            self.assertEqual(drawn[0][0], NAVY, f"the {name} line's main colour is {drawn[0][0]}")
            self.assertGreater(drawn[0][1], 200, f"too little navy in the {name} line")

        # The guess button's caption is red; the again button's is not.
        guess = inks(image, program.guess_button().extents(), None)
        red = dict(guess).get(RED, 0)
        self.assertGreater(red, 200, f"the guess button's caption has {red} red pixels")
        again = dict(inks(image, program.again_button().extents(), None))
        self.assertEqual(again.get(RED, 0), 0, "the again button has red in it")
