"""Drives KORVALIN from outside, as a user and a screen reader do.

A Session (session.py) is a private X server with a window manager; a Program
(program.py) is the built binary it launches, read over X, the accessibility
bus and screenshots. Wayland compositors, GNOME Shell and KWin, and Orca have a
module each; a runner calls ensure_private_bus() first (run.py does). The
exports below are what tests use; each module's docstring says the rest.
Every wait is bounded (waiting.py); tests/e2e/xdisplay brings up a display
for programs that are not Python.
"""

import os

from .atspi import Widget, pyatspi
from .layout import (AGAIN_BUTTON_RECT, CELL_LEFTS, CELL_TOPS, CLIENT_SIZE, GUESS_BUTTON_RECT, KEY_NUMBERS,
                     LABEL10_ORIGIN, LABEL20_ORIGIN, NOTICE_TEXTS, REVEAL_PREFIX, TAB_ORDER, TITLE_PATTERN,
                     cell_origin, cell_place)
from .processes import die_with_parent, ensure_private_bus, enter_own_namespace, run_command
from .program import Notice, Program
from .screenshots import Image
from .session import Session
from .testcase import SessionTestCase
from .waiting import (ACTION_TIMEOUT, QUIET_PERIOD, STARTUP_TIMEOUT, WM_RETRY_AFTER, WaitTimeout, assert_stays,
                      wait_settled, wait_until)
from .watcher import TopLevelWatcher
from .windows import Window
from .xserver import HERE, OPENBOX_RC, SCREEN, WINDOW_MANAGERS, start_xvfb

# Where screenshots and logs of failed tests go (run.py --artifacts sets it), or None.
ARTIFACTS = os.environ.get("KORVALIN_E2E_ARTIFACTS")
