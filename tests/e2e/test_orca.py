"""A whole trick played with Orca, the screen reader a blind user on Debian
runs, from the keyboard alone, checked by what Orca says.

Orca and its speech run in the test's private session (orcasession.py). The
tests press only keys, and wait for what a listener would wait for: Orca's
words. They read the cells over the bus only to know what Orca should say.
Three tricks in a row: each cell on the way to the key cell says its number
and symbol, on a second pass too, the reveal says its symbol once in the
cell's words, and nothing floods Orca. Orca's own keys right after a deal,
and flat review's on a cell, reach nothing of the program, and the symbols
Orca would name its own way are named in the program's words.
Run with tests/e2e/run.py; Orca's speech through the tricks is printed, and
how soon it spoke after each key, which bench/screenreader judges: a wall
clock on a loaded machine is no verdict for a test.
"""

import os
import re
import shutil
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import NOTICE_TEXTS, REVEAL_PREFIX, orcasession  # noqa: E402

GUESS = "CIK POGODI ?!?!"
TITLE = "KORVALIN ver 1.0 by TARLOX software - "
# From the guess button, Shift+Tab goes back through the cells of 98, 87, 76, 65 to 54:
# the cell of a multiple of 9 (60 - 0 - 6 = 54) that is nearest to it.
KEY_CELL, KEY_CELL_STEPS = 54, 5
AGAIN = "Ponovo???"
# The seconds from a key to Orca's first word, one line per measure, as bench/screenreader reads them.
FIGURES_HEADER = "seconds from the key to Orca's first word:"
# Orca logs these when events pile up faster than it handles them.
FLOOD_MARKS = ("FLOOD?", "DELUGE!")
# What Orca says of the keys a test presses, when it echoes them.
KEY_ECHOES = ("return", "Return")


def role_word(role):
    """The role's name that Orca says, as AT-SPI gives it: 2.56 (Debian 13) says "button" for "push button"."""
    return harness.pyatspi().Atspi.role_get_name(role)


def button_words(name):
    """What Orca says when the button of that name takes the focus."""
    return f"{name} {role_word(harness.pyatspi().ROLE_PUSH_BUTTON)}"


def button(name):
    """A condition on an utterance: the button of that name takes the focus."""
    words = button_words(name)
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
        self.skipped_alerts = []  # boxes whose text Orca did not say (see alert_skipped())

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
        ok = button_words("OK")
        first = self.hear(lambda w: w.startswith("alert " + TITLE) or w == ok, f"the alert of the notice {text!r}")
        if first.words() == ok:
            self.alert_skipped(f"the notice {text!r}")
            return
        self.hear(lambda w: w == text, f"the notice's text {text!r}")
        self.hear(button("OK"), f"the OK button of the notice {text!r}")

    def alert_skipped(self, what):
        """Orca 43 now and then takes a box opened right after another of the same title for the
        one it has just left (its log: "Event is for active window"), and says only the box's
        button, or its title and then its button. Borne twice in a test, of different boxes: a
        box whose text goes unsaid in two plays is the program's fault, not Orca's moment."""
        print(f"\nOrca did not say the text of {what}")
        self.assertNotIn(what, self.skipped_alerts, f"Orca did not say the text of {what} twice")
        self.skipped_alerts.append(what)
        self.assertLessEqual(len(self.skipped_alerts), 2, f"Orca skipped the alerts of {self.skipped_alerts}")

    def symbol_words(self, symbol):
        """A pattern of how the program names a symbol: itself if it is a letter or digit, else a
        name and its code; "prazno" for none."""
        if not symbol:
            return "prazno"
        return re.escape(symbol) if not needs_name(symbol) else rf"[a-z ]+, kod {code_of(symbol)}"

    def cell_words(self, number, symbol):
        """A pattern of what Orca must say on coming to a cell: its number, then its symbol."""
        return rf"{number}, {self.symbol_words(symbol)}(?= text)"

    def deal(self):
        """Hears the three notices, closes the third; returns the seconds to the guess button."""
        for text in NOTICE_TEXTS[:2]:
            self.notice(text)
            self.session.key("Return")
        self.notice(NOTICE_TEXTS[2])
        log_before_deal = len(self.orca.log_entries())
        pressed = time.time()
        self.session.key("Return")
        guess = self.hear(button(GUESS), "the guess button after the deal")
        floods = sum(self.orca.count(mark, log_before_deal) for mark in FLOOD_MARKS)
        self.assertEqual(floods, 0, "the deal flooded Orca with events")
        return guess.when - pressed

    def flat_review_line(self):
        """Presses flat review's current line (keypad 8); returns (seconds to the first word, utterance)."""
        pressed = time.time()
        self.session.key("KP_Up")
        said = self.hear(lambda w: not w.endswith(" "), "flat review's current line")  # key echoes end in a space
        return said.when - pressed, said

    def reveal(self, symbol, cell_words):
        """Presses the guess button and hears the reveal: its text and the symbol's name once each."""
        self.session.key("Return")
        self.hear(lambda w: w.startswith("alert " + TITLE), "the alert of the reveal")
        start = self.mark
        ok = button_words("OK")
        reveal = self.hear(lambda w: w.startswith(REVEAL_PREFIX.rstrip()) or w == ok, "the reveal's text")
        if reveal.words() == ok:
            self.alert_skipped("the reveal")
            return self.close_reveal()
        self.hear(button("OK"), "the OK button of the reveal")
        # Orca 48 (Debian 13) may echo the Return that opened the box after the box's text.
        said = [u.words() for u in self.orca.spoken()[start:self.mark - 1] if u.words() not in KEY_ECHOES]
        words = reveal.words()[len(REVEAL_PREFIX.rstrip()):].strip()
        self.assertRegex(words, "^" + self.symbol_words(symbol) + "$", f"the reveal of {symbol!r}: {reveal.text}")
        self.assertEqual(words, cell_words, "the reveal and the cell name the symbol differently")
        self.assertEqual(said, [reveal.words()], "the reveal is not spoken once")
        return self.close_reveal()

    def close_reveal(self):
        """Closes the reveal; returns the seconds to the guess button."""
        pressed = time.time()
        self.session.key("Return")
        guess = self.hear(button(GUESS), "the guess button after the reveal")
        return guess.when - pressed

    def visit_cells(self, texts, numbers, key, delays=None):
        """Moves the focus over the cells of numbers with key; returns what Orca said of each symbol.
        The seconds from the first key to the first cell's words go into delays, when given."""
        heard = {}
        for number in numbers:
            pressed = time.time()
            self.session.key(key)
            said = self.hear(lambda w: re.match(rf"{number}, ", w), f"the cell of {number}")
            if delays is not None and number == numbers[0]:
                delays.append(said.when - pressed)
            self.assertRegex(said.words(), "^" + self.cell_words(number, texts[number]),
                             f"the cell of {number} holds {texts[number]!r}")
            heard[number] = said.words()[len(f"{number}, "):].rsplit(" text", 1)[0]
            time.sleep(0.2)  # a user listens before the next key
        return heard

    def test_trick_by_keys(self):
        program = self.launch()
        plays = 3
        deals, reveals, reviews, cells = [], [], [], []
        for play in range(plays):
            if play:
                self.session.key("Tab")
                self.hear(button(AGAIN), "the again button")
                self.session.key("Return")
            deals.append(self.deal())
            reviews.append(self.flat_review_line()[0])

            # The user thought of 60: 60 - 0 - 6 = 54, reached from the guess button through 98, 87, 76 and 65.
            texts = program.cell_texts()
            symbol = texts[KEY_CELL]
            self.assertEqual({texts[n] for n in harness.KEY_NUMBERS}, {symbol})
            path = [98, 87, 76, 65, KEY_CELL]
            heard = self.visit_cells(texts, path, "shift+Tab", cells)
            if play == 0:
                # A second pass over the same cells says their symbols again.
                self.visit_cells(texts, path[-2::-1], "Tab")
                self.session.key("Tab")
                self.hear(button(GUESS), "the guess button again")
                self.assertEqual(self.visit_cells(texts, path, "shift+Tab"), heard,
                                 "a second visit said the cells differently")
            for _ in path:
                self.session.key("Tab")
            self.hear(button(GUESS), "the guess button again")
            reveals.append(self.reveal(symbol, heard[KEY_CELL]))

        # deal: Return on the third notice to the guess button; reveal: Return on the reveal to the
        # guess button; flat review: its current-line key after the deal; cell: Shift+Tab on the
        # guess button to the cell of 98.
        print("\n" + FIGURES_HEADER)
        for name, delays in (("deal", deals), ("reveal", reveals), ("flat review", reviews), ("cell", cells)):
            print(f"  {name}: {' '.join(f'{d:.3f}' for d in delays)}")
        print("What Orca said through the trick:")
        for utterance in self.orca.spoken():
            print(f"  {utterance}")

    def held_return(self):
        """Return as a user presses it: held a moment before it comes up."""
        self.session.xdotool("keydown", "Return")
        time.sleep(0.12)
        self.session.xdotool("keyup", "Return")

    def test_notices_closed_as_a_user_presses_return(self):
        """Return held as a user holds it closes each notice as it comes up, so that Orca has the
        key before the next notice opens, and every notice is heard whole. Closed on the press,
        the next notice was open when the key came up, and Orca 43 left its text unsaid (5 of 12)."""
        self.launch()
        for play in range(3):
            if play:
                self.session.key("Tab")
                self.hear(button(AGAIN), "the again button")
                self.held_return()
            for text in NOTICE_TEXTS:
                self.notice(text)
                self.held_return()
            self.hear(button(GUESS), "the guess button after the deal")

    def test_keys_while_orca_catches_up(self):
        """Orca's own keys right after a deal go to Orca, never to the table or the guess button."""
        program = self.launch()
        self.deal()
        texts = program.cell_texts()
        # Orca's detailed where-am-I (keypad Enter twice, 0.2 s apart) on the guess button the deal
        # focused: a leaked Enter pressed it and opened the reveal.
        self.session.key("KP_Enter")
        time.sleep(0.2)
        self.session.key("KP_Enter")
        self.hear(button(GUESS), "where-am-I on the guess button")
        time.sleep(1.0)
        self.assertIsNone(program.dialog_widget(), "a key for Orca opened a notice")
        self.assertEqual(program.cell_texts(), texts, "a key for Orca changed the table")

    def test_flat_review_keys_on_a_cell(self):
        """Two of flat review's keys in quick succession on a cell (the current line, then the line
        above: keypad 8 and 7, Orca's desktop layout) go to Orca: the cell keeps its symbol and its
        selection. Pressed while Orca was still reading the first, the second reached the cell as Home."""
        program = self.launch()
        self.deal()
        texts = program.cell_texts()
        for number in (98, 87, 76, 65):
            self.visit_cells(texts, [number], "shift+Tab")
            self.session.key("KP_Up")
            time.sleep(0.15)  # a quick user; at 0.3 s Orca 43 has mostly answered the first key
            self.session.key("KP_Home")
            time.sleep(1.0)
            cell = program.cell(number)
            self.assertEqual(cell.text, texts[number], f"a key for Orca changed the cell of {number}")
            selection = cell.acc.queryText().getSelection(0) if cell.acc.queryText().getNSelections() else None
            self.assertEqual(tuple(selection) if selection else None, (0, len(texts[number])) if texts[number] else None,
                             f"a key for Orca moved the cursor in the cell of {number}")
        self.assertEqual(program.cell_texts(), texts, "a key for Orca changed the table")
        self.assertIsNone(program.dialog_widget(), "a key for Orca opened a notice")

    # The symbols Orca's and speech-dispatcher's names differ on, typed into a cell, and how the
    # program names each: the words the reveal says for the same symbol (tst_accessibility).
    HARD_SYMBOLS = (
        ("\u201c", "levi navodnik, kod 147"),
        ("\u00ab", "levi dvostruki ugaoni navodnik, kod 171"),
        ("~", "tilda, kod 126"),
        ("\u02c7", "kvacica, kod 161"),
        ("\u02dd", "dvostruki akut, kod 189"),
        ("\u02db", "ogonek, kod 178"),
        ("\u00a7", "paragraf, kod 167"),
        ("'", "apostrof, kod 39"),
    )

    def type_into(self, cell, symbol):
        """Types a symbol over the focused cell's selection. xdotool types a character that no key
        gives by lending it a key for a moment, which now and then comes too late: typed again."""
        for _ in range(3):
            self.session.xdotool("type", "--delay", "100", symbol)
            try:
                harness.wait_until(lambda: cell.text == symbol, 1.0, f"the cell to hold {symbol!r}")
                return
            except harness.WaitTimeout:
                self.session.key("ctrl+a")
        self.fail(f"typing {symbol!r} did not reach the cell, which holds {cell.text!r}")

    def test_hard_symbols(self):
        program = self.launch()
        self.deal()
        for _ in range(KEY_CELL_STEPS):
            self.session.key("shift+Tab")
        self.hear(lambda w: w.startswith(f"{KEY_CELL}, "), f"the cell of {KEY_CELL}")
        for symbol, words in self.HARD_SYMBOLS:
            with self.subTest(symbol=symbol):
                self.type_into(program.cell(KEY_CELL), symbol)
                self.session.key("shift+Tab")
                self.hear(lambda w: w.startswith("43, "), "the cell of 43, before it in the tab order")
                time.sleep(0.2)
                self.session.key("Tab")
                said = self.hear(lambda w: w.startswith(f"{KEY_CELL}, "), f"the cell of {KEY_CELL} again")
                self.assertEqual(said.words().rsplit(" text", 1)[0], f"{KEY_CELL}, {words}")
                time.sleep(0.2)


if __name__ == "__main__":
    import unittest
    unittest.main()
