"""A whole trick played with Orca, the screen reader a blind user on Debian
runs, from the keyboard alone, checked by what Orca says.

Orca and its speech run in the test's private session (orcasession.py). The
test presses only keys, and waits for what a listener would wait for: Orca's
words. It reads the cells over the bus only to know what Orca should say.
Run with tests/e2e/run.py; Orca's speech through the trick is printed.
"""

import os
import re
import shutil
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import orcasession  # noqa: E402
from harness import NOTICE_TEXTS, REVEAL_PREFIX  # noqa: E402

GUESS = "CIK POGODI ?!?!"
TITLE = "KORVALIN ver 1.0 by TARLOX software - "
# From the guess button, Shift+Tab goes back through the cells of 98, 87, 76, 65 to 54:
# the cell of a multiple of 9 (60 - 0 - 6 = 54) that is nearest to it.
KEY_CELL, KEY_CELL_STEPS = 54, 5
# Even with no event from the table, Orca 43 takes its time before the first word: on
# the main window's activation and again on the button's focus it walks all 204 children
# of the window (to count open dialogs), over the bus. The bound is far above that and far
# below what a flood of cell events costs; the flood itself is checked in Orca's log.
FIRST_WORD_BOUND = 3.0
# Orca logs these when events pile up faster than it handles them.
FLOOD_MARKS = ("FLOOD?", "DELUGE!")


def role_word(role):
    """The role's name that Orca says, as AT-SPI gives it: 2.56 (Debian 13) says "button" for "push button"."""
    return harness.pyatspi().Atspi.role_get_name(role)


def button(name):
    """A condition on an utterance: the button of that name takes the focus."""
    words = f"{name} {role_word(harness.pyatspi().ROLE_PUSH_BUTTON)}"
    return lambda w: w == words


def code_of(ch):
    try:
        return ch.encode("cp1250")[0]
    except UnicodeEncodeError:
        return ord(ch)


def needs_name(ch):
    """Whether Orca may say nothing for the character: anything but a letter or a digit."""
    return not ch.isalnum() or unicodedata.category(ch) == "Lm"


class OrcaTrick(harness.SessionTestCase):
    test_budget = 150

    def setUp(self):
        super().setUp()
        self.orca = orcasession.Orca(self.session)
        self.addCleanup(self._keep_orca_log)
        self.orca.start()
        self.mark = 0  # the index in Orca's speech from which the next wait looks

    def _keep_orca_log(self):
        """Orca's debug log of a failed run goes with its screenshot: it says what Orca was doing."""
        if self.failed() and harness.ARTIFACTS and os.path.exists(self.orca.log):
            os.makedirs(harness.ARTIFACTS, exist_ok=True)
            shutil.copy(self.orca.log, os.path.join(harness.ARTIFACTS, f"failed-{self.id()}-orca.log"))

    def hear(self, condition, what, timeout=harness.ACTION_TIMEOUT):
        """Waits until Orca says something that meets condition(words); returns that utterance."""
        self.mark, utterance = self.orca.wait_spoken(condition, what, self.mark, timeout)
        self.mark += 1
        return utterance

    def notice(self, text):
        """Hears a notice open with its title and full text, then its OK button."""
        self.hear(lambda w: w.startswith("alert " + TITLE), f"the alert of the notice {text!r}")
        self.hear(lambda w: w == text, f"the notice's text {text!r}")
        self.hear(button("OK"), f"the OK button of the notice {text!r}")

    def symbol_words(self, symbol):
        """How Orca must name a symbol: itself if it is a letter or digit, else its name and code."""
        if not symbol:
            return "prazno"
        return symbol if not needs_name(symbol) else f", kod {code_of(symbol)}"

    def test_trick_by_keys(self):
        program = self.launch()
        orca = self.orca

        for text in NOTICE_TEXTS[:2]:
            self.notice(text)
            self.session.key("Return")
        self.notice(NOTICE_TEXTS[2])
        log_before_deal = len(orca.log_entries())
        pressed = time.time()
        self.session.key("Return")
        guess = self.hear(button(GUESS), "the guess button after the deal")
        delay = guess.when - pressed
        floods = sum(orca.count(mark, log_before_deal) for mark in FLOOD_MARKS)
        print(f"\nfrom the key that closed the third notice to {guess.text!r}: {delay:.3f} s; "
              f"Orca's flood warnings meanwhile: {floods}")
        self.assertEqual(floods, 0, "the deal flooded Orca with events")
        self.assertLessEqual(delay, FIRST_WORD_BOUND, "Orca was late to name the guess button")

        # The user thought of 60: 60 - 0 - 6 = 54. Its cell, read on coming to it: number and symbol.
        texts = program.cell_texts()
        symbol = texts[KEY_CELL]
        self.assertEqual({texts[n] for n in harness.KEY_NUMBERS}, {symbol})
        for _ in range(KEY_CELL_STEPS):
            self.session.key("shift+Tab")
        text_role = role_word(harness.pyatspi().ROLE_TEXT)
        said = self.hear(lambda w: w.startswith(f"{KEY_CELL} ") and w.endswith(f" {text_role}"),
                         f"the cell of {KEY_CELL}")
        # Orca 43 reads the selected symbol apart, around "54 text"; Orca 48 (Debian 13)
        # reads it inside: "54 ë text". Then the description, if any.
        if symbol:
            cell = program.cell(KEY_CELL)
            heard = {symbol, cell.acc.description, cell.name} - {""}
            inside = said.words()[len(f"{KEY_CELL} "):-len(f" {text_role}")]
            if inside:
                self.assertIn(inside, heard, f"the symbol of the cell of {KEY_CELL}")
            else:
                self.mark, _ = orca.wait_spoken(lambda w: w in heard,
                                                f"the symbol of the cell of {KEY_CELL} ({heard})",
                                                max(0, self.mark - 4))
                self.mark += 1

        # Flat review of its row (keypad 8): a cell with a word character is read by its
        # text, any other by its name, which must be its symbol and not its number again.
        def zone(number):
            text = texts[number]
            return text if re.search(r"\w", text) else program.cell(number).name
        self.session.key("KP_Up")
        row = self.hear(lambda w: w.startswith("44 "), "the row of 44 to 54 in flat review")
        self.assertEqual(row.words(), " ".join(f"{n} {zone(n)}" for n in range(44, 55)), f"the cells hold "
                         f"{[texts[n] for n in range(44, 55)]}")
        for n in range(44, 55):
            self.assertNotEqual(zone(n), str(n), f"the cell of {n} is read as its number")

        # Back to the guess button and press it: the reveal names the symbol.
        for _ in range(KEY_CELL_STEPS):
            self.session.key("Tab")
        self.hear(button(GUESS), "the guess button again")
        self.session.key("Return")
        self.hear(lambda w: w.startswith("alert " + TITLE), "the alert of the reveal")
        reveal = self.hear(lambda w: w.startswith(REVEAL_PREFIX), "the reveal's text")
        self.assertTrue(reveal.words().startswith(REVEAL_PREFIX + symbol), reveal.text)
        self.assertIn(self.symbol_words(symbol), reveal.words()[len(REVEAL_PREFIX):],
                      f"the reveal of {symbol!r} does not name it")
        self.hear(button("OK"), "the OK button of the reveal")
        self.session.key("Return")
        self.hear(button(GUESS), "the guess button after the reveal")

        print("What Orca said through the trick:")
        for utterance in orca.spoken():
            print(f"  {utterance}")


if __name__ == "__main__":
    import unittest
    unittest.main()
