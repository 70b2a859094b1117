#!/usr/bin/python3
"""Runs end-to-end test modules against a built program on private X servers.

    /usr/bin/python3 tests/e2e/run.py --program build/app/korvalin \\
        --artifacts build/e2e-artifacts test_startup [test_keyboard ...]
"""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main():
    if "--own-namespace" in sys.argv[1:]:
        harness.enter_own_namespace()
    harness.ensure_private_bus()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built korvalin binary")
    parser.add_argument("--artifacts", help="where screenshots are saved")
    parser.add_argument("--desktop", help="for test_desktops: a window manager of harness.WINDOW_MANAGERS, or none")
    parser.add_argument("--stand-in", help="tst_terminate, whose --child mode stands in for the main window")
    parser.add_argument("--own-namespace", action="store_true",
                        help="run in a mount and network namespace of its own, with a folder of X sockets of its own: "
                             "for compositors whose Xwayland picks its display itself")
    parser.add_argument("tests", nargs="+", help="test modules, classes or methods")
    args = parser.parse_args()
    os.environ["KORVALIN_PROGRAM"] = os.path.abspath(args.program)
    if args.desktop:
        os.environ["KORVALIN_E2E_DESKTOP"] = args.desktop
    if args.stand_in:
        os.environ["KORVALIN_E2E_STAND_IN"] = os.path.abspath(args.stand_in)
    if args.artifacts:
        harness.ARTIFACTS = os.path.abspath(args.artifacts)
    suite = unittest.defaultTestLoader.loadTestsFromNames(args.tests)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
