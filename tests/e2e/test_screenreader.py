"""A whole trick played the way a blind user plays it: reading and pressing
only through the accessibility bus, with no look at the screen and no key or
click sent to the X server.

ScreenReader listens to the bus as a screen reader does (window activations
and focus changes) and writes down what one would announce; the tests read the
cells of the table by their names and press the buttons through their AT-SPI actions.
Run with tests/e2e/run.py; the transcript of a trick is printed with -v.
"""

import os
import sys
import time
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import NOTICE_TEXTS, REVEAL_PREFIX, wait_until, ACTION_TIMEOUT  # noqa: E402

GUESS = "CIK POGODI ?!?!"
AGAIN = "Ponovo???"
INSTRUCTION_LINES = (
    "Dobijeni broj pronadjite u tablici i upamtite znak pored tog broja...",
    "Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak...",
)
BOX_TITLE = "KORVALIN ver 1.0 by TARLOX software - "
MAIN_CAPTION = "KORVALIN ver 1.0  by  TARLOX software - "


def silent_name(ch):
    """What the program names a character a screen reader would read as nothing."""
    category = unicodedata.category(ch)
    if category not in ("Cc", "Cf", "Zs"):
        return None
    names = {0x20: "razmak", 0xA0: "tvrdi razmak", 0xAD: "meka crtica"}
    base = names.get(ord(ch), "kontrolni znak" if category == "Cc" else "nevidljiv znak")
    return f"{base}, kod {ord(ch)}"


def code_of(ch):
    """The 8-bit code the program gives a character (its five undefined codes stand for themselves)."""
    try:
        return ch.encode("cp1250")[0]
    except UnicodeEncodeError:
        return ord(ch)


def may_be_unspoken(ch):
    """Whether a reader may say nothing for the character at its default punctuation level."""
    return not ch.isalnum() or unicodedata.category(ch) == "Lm"


def check_cell_name(test, number, text, name, what):
    """A cell is named by its number and what it holds: letters and digits as they are, a symbol by
    name and code."""
    test.assertTrue(name.startswith(f"{number}, "), f"{what}: {name!r}")
    name = name[len(f"{number}, "):]
    if not text:
        test.assertEqual(name, "prazno", what)
    elif not may_be_unspoken(text):
        test.assertEqual(name, text, what)
    else:
        test.assertTrue(name.endswith(f", kod {code_of(text)}") and text not in name.split(",")[0], f"{what}: {name!r}")


def spoken(text):
    """A text as a transcript shows it: silent characters by their code."""
    return "".join(c if not silent_name(c) or c == " " else f"<{ord(c)}>" for c in text)


def read_text(acc):
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def relation_targets(acc, relation):
    out = []
    for r in acc.getRelationSet():
        if r.getRelationType() == relation:
            out += [r.getTarget(i) for i in range(r.getNTargets())]
    return out


def press(acc):
    """Runs the object's "Press" action, as a screen reader's activate command does."""
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise AssertionError(f"{acc.name!r} offers no Press action, only {names}")
    action.doAction(names.index("Press"))


class Alert:
    """An alert as it was announced when its window became active."""

    def __init__(self, acc):
        pa = harness.pyatspi()
        self.acc = acc
        self.title = acc.name
        self.modal = acc.getState().contains(pa.STATE_MODAL)
        self.texts, self.descriptions, self.buttons = [], [], []
        for child in acc:
            if child is None:
                continue
            if child.getRole() == pa.ROLE_PUSH_BUTTON:
                self.buttons.append(child)
            else:
                self.texts.append(read_text(child) or child.name)
        self.text = " ".join(self.texts)
        # A text a reader must speak in other words (a symbol it may leave unspoken by name).
        self.description = acc.description

    def ok(self):
        if len(self.buttons) != 1:
            raise AssertionError(f"the alert {self.text!r} has {len(self.buttons)} buttons")
        return self.buttons[0]


class ScreenReader:
    """Follows window activations and focus changes on the bus, and notes what it would say."""

    def __init__(self):
        pa = harness.pyatspi()
        from gi.repository import GLib

        self._pa = pa
        self._context = GLib.MainContext.default()
        self.transcript = []
        self.alerts = []
        self.focus = []  # (role, name) of each object that took the focus
        self._events = ("window:activate", "object:state-changed:focused")
        for event in self._events:
            pa.Registry.registerEventListener(self._on_event, event)

    def close(self):
        for event in self._events:
            self._pa.Registry.deregisterEventListener(self._on_event, event)

    def say(self, line):
        self.transcript.append(line)

    def pump(self):
        while self._context.pending():
            self._context.iteration(False)

    def label_of(self, acc):
        """What names an object for a reader: its labelling label, else its own name."""
        labels = relation_targets(acc, self._pa.RELATION_LABELLED_BY)
        return labels[0].name if labels else acc.name

    def _on_event(self, event):
        if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
            return  # losing the focus is not announced
        try:
            source = event.source
            pa = self._pa
            role = source.getRole()  # by enum: AT-SPI 2.56 (Debian 13) renamed some roles
            if event.type == "window:activate":
                if role == pa.ROLE_ALERT:
                    alert = Alert(source)
                    self.alerts.append(alert)
                    line = f"{alert.title}, alert: {spoken(alert.text)}"
                    self.say(line + (f" ({alert.description})" if alert.description else ""))
                elif role == pa.ROLE_FRAME:
                    # A window's loose labels are read with it; labels that name a control are not.
                    loose = [c.name for c in source if c is not None and c.getRole() == pa.ROLE_LABEL
                             and not relation_targets(c, self._pa.RELATION_LABEL_FOR)]
                    self.say(f"{source.name}, frame: " + " / ".join(loose))
            else:
                self.focus.append((role, self.label_of(source)))
                if role == pa.ROLE_TEXT:
                    self.say(f"{source.name}, edit")
                else:
                    self.say(f"{source.name}, {source.getRoleName()}")
        except Exception as e:  # the source may already be gone; a screen reader skips it too
            self.say(f"(unreadable {event.type}: {e})")

    def wait_alert(self, count, what):
        """Waits until count alerts have been announced; returns the last."""
        wait_until(lambda: (self.pump(), len(self.alerts) >= count)[1], ACTION_TIMEOUT, what)
        return self.alerts[count - 1]

    def wait_focus(self, name, what):
        wait_until(lambda: (self.pump(), bool(self.focus) and self.focus[-1][1] == name)[1], ACTION_TIMEOUT,
                   what)


class ScreenReaderTest(harness.SessionTestCase):

    def setUp(self):
        super().setUp()
        # Listening before the program starts, so that its first notice is heard too.
        self.reader = ScreenReader()
        self.addCleanup(self.reader.close)

    def frame(self, program):
        pa = harness.pyatspi()

        def find():
            self.reader.pump()
            for child in program.application():
                if child is not None and child.getRole() == pa.ROLE_FRAME and child.name.startswith(MAIN_CAPTION):
                    return child
            return None
        return wait_until(find, harness.STARTUP_TIMEOUT, "the main window's frame on the bus")

    def close_alert(self, alert):
        press(alert.ok())
        pa = harness.pyatspi()

        def gone():
            self.reader.pump()
            try:
                state = alert.acc.getState()
                return state.contains(pa.STATE_DEFUNCT) or not state.contains(pa.STATE_SHOWING)
            except Exception:
                return True
        wait_until(gone, ACTION_TIMEOUT, f"the alert {alert.text!r} to close")

    def play_notices(self, program, first, texts):
        """Hears each notice announced as it opens, checks it, and presses its OK."""
        for i, expected in enumerate(texts):
            alert = self.reader.wait_alert(first + i, f"the notice {expected!r} to be announced")
            self.assertEqual(alert.text, expected)
            self.assertTrue(alert.title.startswith(BOX_TITLE), alert.title)
            self.assertTrue(alert.modal)
            self.assertEqual(alert.ok().name, "OK")
            self.close_alert(alert)

    def table(self, frame):
        tables = [c for c in frame if c is not None and c.getRole() == harness.pyatspi().ROLE_TABLE]
        self.assertEqual(len(tables), 1, "the main window holds one table")
        return tables[0]

    def cells(self, frame):
        """The cells of the table by the number a screen reader says for them: their name's first word."""
        cells = {c.name.split(",")[0]: c for c in self.table(frame) if c is not None and c.getRole() == harness.pyatspi().ROLE_TEXT}
        self.assertEqual(sorted(cells), sorted(str(n) for n in range(100)))
        return cells

    def button(self, frame, name):
        pa = harness.pyatspi()
        found = [c for c in frame if c is not None and c.getRole() == pa.ROLE_PUSH_BUTTON and c.name == name]
        self.assertEqual(len(found), 1, name)
        return found[0]

    def test_whole_trick(self):
        program = self.launch()
        reader = self.reader

        # The first trick starts by itself: three instructions, each closed with its OK.
        self.play_notices(program, 1, NOTICE_TEXTS)
        reader.wait_focus(GUESS, "the focus on the guess button after the deal")

        frame = self.frame(program)
        cells = self.cells(frame)
        # The user thought of 47: 47 - 7 = 40, 40 - 4 = 36. The cell named 36 holds the symbol.
        symbol = read_text(cells["36"])
        self.assertLessEqual(len(symbol), 1, "a dealt cell holds one character, or none for code 0")
        reader.say(f"(the user reads cell 36: {spoken(symbol)!r}, named {cells['36'].name!r})")
        for number in harness.KEY_NUMBERS:
            self.assertEqual(read_text(cells[str(number)]), symbol, f"key cell {number}")
        for name, cell in cells.items():
            text = read_text(cell)
            self.assertLessEqual(len(text), 1, f"cell {name}")
            self.assertEqual(cell.description, "", f"cell {name} holds {text!r}")
            check_cell_name(self, name, text, cell.name, f"the name of cell {name}, which holds {text!r}")

        name36 = cells["36"].name
        # The guess button, pressed through its action, reveals.
        press(self.button(frame, GUESS))
        reveal = reader.wait_alert(4, "the reveal to be announced")
        self.assertEqual(reveal.text, REVEAL_PREFIX + symbol, "the reveal names the symbol of cell 36")
        # The reveal speaks a symbol a reader may leave unspoken as the cell did, in place of the
        # symbol: never the spaces before it.
        named = not symbol or may_be_unspoken(symbol)
        self.assertEqual(reveal.description, REVEAL_PREFIX + name36[len("36, "):] if named else "")
        self.close_alert(reveal)
        reader.wait_focus(GUESS, "the focus back on the guess button")
        self.assertEqual({n: read_text(c) for n, c in cells.items()}, {str(n): "" for n in range(100)})
        self.assertEqual({n: c.name for n, c in cells.items()}, {str(n): f"{n}, prazno" for n in range(100)})

        # And again: the again button deals a new trick with three more notices.
        press(self.button(frame, AGAIN))
        self.play_notices(program, 5, NOTICE_TEXTS)
        reader.wait_focus(GUESS, "the focus on the guess button after the second deal")
        second = read_text(cells["81"])
        self.assertLessEqual(len(second), 1)
        self.assertTrue(any(read_text(c) for c in cells.values()), "the second deal shows symbols")
        for number in harness.KEY_NUMBERS:
            self.assertEqual(read_text(cells[str(number)]), second)
        self.assertEqual(len(reader.alerts), 7)

        print("\nWhat a screen reader announces through one whole trick and the next deal:")
        for line in reader.transcript:
            print("  " + line)

    def test_table_writes_are_quiet(self):
        """The deal and the reveal send no text or caret events for cells without the focus.

        A reader queues every event of the window it is in; a hundred cells
        each sending two or three held back what it said next by seconds.
        """
        pa = harness.pyatspi()
        counts = {}  # (cell, event type) -> count, while counting is on
        focused = set()
        counting = []

        def on_event(event):
            if not counting:
                return
            try:
                if event.source.getRole() != pa.ROLE_TEXT:
                    return
                key = event.source.name.split(",")[0]
            except Exception:  # gone already: a hidden notice's objects
                return
            if event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
                focused.add(key)
            kind = event.type.split(":")[1]  # text-changed, text-caret-moved, property-change ...
            counts[(key, kind)] = counts.get((key, kind), 0) + 1
        pa.Registry.registerEventListener(on_event, "object:")
        self.addCleanup(pa.Registry.deregisterEventListener, on_event, "object:")

        def count_during(what, action, until):
            counts.clear()
            focused.clear()
            counting.append(True)
            action()
            until()
            # Events still on their way from the writes come in before the bus goes quiet.
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                self.reader.pump()
                time.sleep(0.02)
            counting.clear()
            totals = {}
            for (cell, kind), n in counts.items():
                totals[kind] = totals.get(kind, 0) + n
            print(f"\n{what}: events from the cells on the bus, by type: {dict(sorted(totals.items()))}; "
                  f"cells that had the focus: {sorted(focused)}")
            for number in range(100):
                cell = str(number)
                if cell in focused:
                    continue
                self.assertLessEqual(counts.get((cell, "text-changed"), 0), 1, f"{what}: text changes of cell {cell}")
                self.assertEqual(counts.get((cell, "text-caret-moved"), 0), 0, f"{what}: caret moves in cell {cell}")

        program = self.launch()
        self.play_notices(program, 1, NOTICE_TEXTS[:2])
        third = self.reader.wait_alert(3, "the third notice")
        count_during("the deal", lambda: self.close_alert(third),
                     lambda: self.reader.wait_focus(GUESS, "the focus on the guess button after the deal"))
        frame = self.frame(program)
        count_during("the reveal", lambda: press(self.button(frame, GUESS)),
                     lambda: self.reader.wait_alert(4, "the reveal to be announced"))

    def test_reading_order_and_labels(self):
        program = self.launch()
        self.play_notices(program, 1, NOTICE_TEXTS)
        frame = self.frame(program)
        pa = harness.pyatspi()
        # The window reads as its two instruction lines, one table of the cells and the two buttons.
        children = [c for c in frame if c is not None]
        self.assertEqual([(c.getRole(), c.name) for c in children],
                         [(pa.ROLE_LABEL, INSTRUCTION_LINES[0]), (pa.ROLE_LABEL, INSTRUCTION_LINES[1]),
                          (pa.ROLE_TABLE, ""), (pa.ROLE_PUSH_BUTTON, GUESS), (pa.ROLE_PUSH_BUTTON, AGAIN)])
        for line in children[:2]:
            self.assertEqual(relation_targets(line, pa.RELATION_LABEL_FOR), [], "an instruction line is loose text")

        # The table's rows and columns are the ones drawn: 0 to 10 on top, 99 alone under 93.
        table = children[2]
        grid = table.queryTable()
        self.assertEqual((grid.nRows, grid.nColumns), (10, 11))
        drawn = {}
        for row in range(10):
            for column in range(11):
                cell = grid.getAccessibleAt(row, column)
                if cell is not None:
                    drawn[(row, column)] = cell.name.split(",")[0]
        expected = {(n // 11, n % 11): str(n) for n in range(99)}
        expected[(9, 5)] = "99"
        self.assertEqual(drawn, expected)

        # Every cell is an edit box of the table named by its number and symbol, with no other label.
        cells = [c for c in table if c is not None]
        self.assertEqual(len(cells), 100)
        for i, cell in enumerate(cells):
            number = expected[(i // 11, i % 11)] if i < 99 else "99"
            self.assertEqual(cell.getRole(), pa.ROLE_TEXT)
            self.assertTrue(cell.getState().contains(pa.STATE_FOCUSABLE))
            self.assertEqual(cell.parent, table)
            self.assertEqual(relation_targets(cell, pa.RELATION_LABELLED_BY), [], f"the cell of {number}")
            check_cell_name(self, number, read_text(cell), cell.name, f"the cell of {number}")


if __name__ == "__main__":
    unittest.main()
