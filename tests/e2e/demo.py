#!/usr/bin/python3
"""Plays one whole trick on a private display and says what it played.

script/demo runs this: the three instruction boxes closed with Enter, the deal
read back over the accessibility bus, the reveal pressed with Enter, the window
closed as a task bar closes it. Prints each notice, the secret symbol's code
and character, the ten key cells, whether the reveal named the same symbol,
and the path of each screenshot. Exits 1 if any of it went wrong.

    /usr/bin/python3 tests/e2e/demo.py --program build-release/app/korvalin --out build-release/demo
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

SCREEN = (800, 600)
DESKTOP_FILE = os.path.join(harness.HERE, "..", "..", "packaging", "korvalin.desktop")
STEPS = ("first-instruction", "second-instruction", "third-instruction")


def symbol_code(text):
    """The 8-bit code of a one-character cell text; 0 for an empty one."""
    if not text:
        return 0
    try:
        return text.encode("cp1250")[0]
    except UnicodeEncodeError:
        # The five codes Windows-1250 leaves undefined show as the control character of that number.
        return ord(text)


def describe(text):
    code = symbol_code(text)
    shown = repr(text) if text.isprintable() and text.strip() else f"{text!r} (not visible)"
    return f"code {code} (0x{code:02X}), {shown}"


class Demo:
    def __init__(self, session, out):
        self.session, self.out = session, out
        os.makedirs(out, exist_ok=True)

    def shot(self, name):
        """Saves the screen once two captures in a row agree, so painting has ended."""
        last = [None]

        def settled():
            image = self.session.screenshot()
            same = last[0] is not None and image.data == last[0].data
            last[0] = image
            return image if same else None
        image = harness.wait_until(settled, harness.ACTION_TIMEOUT, f"the screen to settle for {name}", 0.1)
        path = os.path.join(self.out, f"{name}.png")
        image.save(path, self.session.env)
        print(f"screenshot: {path}")


def play(program_path, out):
    with harness.Session(program_path, screen=SCREEN) as session:
        demo = Demo(session, out)
        program = session.launch()
        main = program.main_window()
        wm_class = main.props("WM_CLASS").get("WM_CLASS", "")
        with open(DESKTOP_FILE, encoding="utf-8") as f:
            startup_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M).group(1)
        # Task managers match the desktop entry to the window by this class.
        if not wm_class.endswith(f'"{startup_class}"'):
            raise AssertionError(f"the window's WM_CLASS is {wm_class} but the desktop entry says "
                                 f"StartupWMClass={startup_class}")

        # The first trick starts by itself: three boxes, each closed with Enter.
        notice = None
        for step, name in enumerate(STEPS, 1):
            notice = program.wait_notice(after=notice)
            print(f"notice {step}: {notice.text}")
            demo.shot(f"0{step}-{name}")
            notice.close("enter")
        dealt = program.wait_dealt()
        program.wait_focus(program.guess_button(), "the focus after the deal")
        demo.shot("04-dealt")
        path = os.path.join(out, "04-dealt-window.png")
        subprocess.run(["import", "-window", hex(main.id), "-frame", "-strip", path], env=session.env, check=True)
        print(f"screenshot: {path}")

        keys = [dealt[n] for n in harness.KEY_NUMBERS]
        print("key cells: " + ", ".join(f"{n}={symbol_code(t)}" for n, t in zip(harness.KEY_NUMBERS, keys)))
        secret = keys[0]
        print(f"secret symbol: {describe(secret)}")
        ok = len(set(keys)) == 1
        if not ok:
            print("demo: the ten key cells do not all show the same symbol", file=sys.stderr)

        # The focus is on the guess button: Enter reveals.
        session.key("Return")
        reveal = program.wait_notice(after=notice)
        print(f"reveal: {reveal.text!r}")
        demo.shot("05-reveal")
        named = reveal.text[len(harness.REVEAL_PREFIX):] if reveal.text.startswith(harness.REVEAL_PREFIX) else None
        if named == secret:
            print("the reveal named the secret symbol: yes")
        else:
            print(f"the reveal named the secret symbol: no, it says {reveal.text!r}")
            ok = False
        reveal.close("enter")
        harness.wait_until(lambda: not any(program.cell_texts().values()), harness.ACTION_TIMEOUT,
                           "the cells to be emptied")
        demo.shot("06-revealed")

        # Closed as a task bar closes it; the program must end with status 0.
        main.close_via_wm()
        status = program.wait_exit()
        print(f"exit status: {status}")
        return ok and status == 0


def main():
    harness.ensure_private_bus()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built korvalin binary")
    parser.add_argument("--out", required=True, help="where the screenshots go")
    args = parser.parse_args()
    try:
        ok = play(os.path.abspath(args.program), args.out)
    except (AssertionError, RuntimeError) as e:
        print(f"demo: {e}", file=sys.stderr)
        return 1
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
