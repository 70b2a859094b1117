"""A whole trick played the way a blind user plays it: reading and pressing
only through the accessibility bus, with no look at the screen and no key or
click sent to the X server.

ScreenReader listens to the bus as a screen reader does (window activations
and focus changes) and writes down what one would announce; the tests read the
cells by their names and press the buttons through their AT-SPI actions.
Run with tests/e2e/run.py; the transcript of a trick is printed with -v.
"""

import os
import sys
import time
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import NOTICE_TEXTS, REVEAL_PREFIX, TAB_ORDER, wait_until, ACTION_TIMEOUT  # noqa: E402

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


def cell_description(text):
    names = [silent_name(c) for c in text]
    if not any(names):
        return ""
    return "; ".join(n or c for n, c in zip(names, text))


def code_of(ch):
    """The 8-bit code the program gives a character (its five undefined codes stand for themselves)."""
    try:
        return ch.encode("cp1250")[0]
    except UnicodeEncodeError:
        return ord(ch)


def may_be_unspoken(ch):
    """Whether a reader may say nothing for the character at its default punctuation level."""
    return not ch.isalnum() or unicodedata.category(ch) == "Lm"


def check_cell_name(test, text, name, what):
    """A cell is named by what it holds: letters and digits as they are, a symbol by name and code."""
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
                self.descriptions.append(child.description)
        self.text = " ".join(self.texts)
        self.description = " ".join(d for d in self.descriptions if d)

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
                    text = read_text(source) or ""
                    line = f"{self.label_of(source)}, edit, {spoken(text) if text else 'prazno'}"
                    self.say(line + (f" ({source.description})" if source.description else ""))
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

    def cells(self, frame):
        """The cells by the number a screen reader says for them: their label's."""
        pa = harness.pyatspi()
        cells = {relation_targets(c, pa.RELATION_LABELLED_BY)[0].name: c
                 for c in frame if c is not None and c.getRole() == pa.ROLE_TEXT}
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
        reader.say(f"(the user reads cell 36: {spoken(symbol)!r}"
                   + (f", described {cells['36'].description!r})" if cells["36"].description else ")"))
        for number in harness.KEY_NUMBERS:
            self.assertEqual(read_text(cells[str(number)]), symbol, f"key cell {number}")
        for name, cell in cells.items():
            text = read_text(cell)
            self.assertLessEqual(len(text), 1, f"cell {name}")
            self.assertEqual(cell.description, cell_description(text), f"cell {name} holds {text!r}")
            check_cell_name(self, text, cell.name, f"the name of cell {name}, which holds {text!r}")

        name36 = cells["36"].name
        # The guess button, pressed through its action, reveals.
        press(self.button(frame, GUESS))
        reveal = reader.wait_alert(4, "the reveal to be announced")
        self.assertEqual(reveal.text, REVEAL_PREFIX + symbol, "the reveal names the symbol of cell 36")
        # The reveal names its symbol as the cell did, and only the symbol: never the spaces before it.
        self.assertEqual(reveal.description, name36 if not symbol or may_be_unspoken(symbol) else "")
        self.close_alert(reveal)
        reader.wait_focus(GUESS, "the focus back on the guess button")
        self.assertEqual({n: read_text(c) for n, c in cells.items()}, {str(n): "" for n in range(100)})
        self.assertEqual({n: c.name for n, c in cells.items()}, {str(n): "prazno" for n in range(100)})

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
                key = relation_targets(event.source, pa.RELATION_LABELLED_BY)[0].name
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
        children = [c for c in frame if c is not None]
        self.assertEqual(len(children), 204)

        # A screen reader walks the focusable objects in the order the bus lists them: the tab order.
        focusable = [self.reader.label_of(c) for c in children if c.getState().contains(pa.STATE_FOCUSABLE)]
        expected = [str(n) for n in TAB_ORDER[:100]] + [GUESS, AGAIN]
        self.assertEqual(focusable, expected)

        # Every number label names its cell and is not loose text; the two instruction lines are.
        loose = []
        for i, child in enumerate(children):
            if child.getRole() != pa.ROLE_LABEL:
                continue
            targets = relation_targets(child, pa.RELATION_LABEL_FOR)
            if not targets:
                loose.append(child.name)
                continue
            self.assertEqual(len(targets), 1)
            cell = targets[0]
            self.assertEqual(cell.getRole(), pa.ROLE_TEXT)
            check_cell_name(self, read_text(cell), cell.name, f"the cell labelled {child.name}")
            self.assertEqual([t.name for t in relation_targets(cell, pa.RELATION_LABELLED_BY)], [child.name])
            self.assertEqual(self.reader.label_of(children[i + 1]), child.name, "a label is read right before its cell")
        self.assertEqual(loose, list(INSTRUCTION_LINES))


if __name__ == "__main__":
    unittest.main()
