"""The trick's notices closed in every way a user closes a box, the deal and the reveal."""

import harness


class NoticesAndReveal(harness.SessionTestCase):
    def check_deal(self, program, texts, before=None):
        """The ten key cells show one symbol, on the bus and on the screen."""
        for n, text in texts.items():
            self.assertLessEqual(len(text), 1, f"the cell of {n} shows {text!r}, more than one character")
        keys = {n: texts[n] for n in harness.KEY_NUMBERS}
        self.assertEqual(len(set(keys.values())), 1, f"the key cells differ: {keys}")
        pixels = program.cell_images(program.wait_painted_deal(unlike=before))
        differing = [n for n in harness.KEY_NUMBERS if pixels[n] != pixels[harness.KEY_NUMBERS[0]]]
        self.assertEqual(differing, [], "these key cells do not look like the cell of 9")
        return keys[9], pixels

    def check_reveal(self, program, secret, way):
        """Enter on the focused guess button names the secret over an empty table."""
        program.wait_focus(program.guess_button(), "the focus before the reveal")
        self.session.key("Return")
        notice = program.wait_notice()
        self.assertEqual(notice.text, harness.REVEAL_PREFIX + secret)
        self.assertRegex(notice.title, harness.TITLE_PATTERN)
        empty = program.cell_texts()
        self.assertEqual({n: t for n, t in empty.items() if t}, {}, "cells are not emptied by the reveal")
        notice.close(way)
        program.assert_no_notice(why="closing the reveal started something")
        self.assertEqual({n: t for n, t in program.cell_texts().items() if t}, {})
        # Once the notice is gone from over them, all hundred cells look empty alike.
        harness.wait_until(lambda: len(set(program.cell_images(self.session.screenshot()).values())) == 1,
                           harness.ACTION_TIMEOUT, "the emptied cells to look alike", interval=0.1)

    def play(self, trick_ways, reveal_ways, again_ways):
        program = self.launch()
        secret, pixels = self.check_deal(program, program.play_first_trick(trick_ways))
        for way in reveal_ways:
            self.check_reveal(program, secret, way)

        # A new trick from the again button, with the other ways of closing.
        self.session.click(*program.again_button().centre())
        program.close_notices(again_ways)
        texts = program.wait_dealt()
        program.wait_focus(program.guess_button(), "the focus after the second deal")
        secret, _ = self.check_deal(program, texts, before=pixels)
        self.check_reveal(program, secret, "enter")

    def test_keys_and_button(self):
        self.play(("enter", "escape", "ok"), ("titlebar", "alt+f4"), ("space", "enter", "escape"))

    def test_window_manager(self):
        self.play(("titlebar", "alt+f4", "space"), ("escape", "ok"), ("ok", "titlebar", "alt+f4"))
