"""Drives KORVALIN from outside, as a user and a screen reader do.

A Session owns a private X server (Xvfb, on a display that the server's own
lock file shows to be free) with openbox on it, configured by openbox-rc.xml
in tests/e2e, another window manager, or none at all. Session.launch() starts
the built binary there with Qt's accessibility on, as a Program, which is read
three ways: X window properties (xprop, xwininfo, wmctrl), the accessibility
bus (pyatspi) and screenshots (ImageMagick import). Input goes through XTest (xdotool). Everything a Session
starts is stopped when it stops, also when a test fails, times out or the run
is interrupted.

The accessibility bus must be a private one: call ensure_private_bus() first
thing in a runner (run.py does); it runs the rest of the process under
dbus-run-session.

The parts a test uses:
  Session        start/stop (or `with`), launch(), other_client(), key(), click(),
                 drag(), move_pointer(), screenshot(), active_window(),
                 input_focus(), client_list(), wm_barrier(), watch_top_levels(),
                 spawn(), process(name), wm_up(); taskbars, the task bars the
                 desktop shows (the window manager's own: icewm, fluxbox, fvwm's
                 FvwmIconMan; a panel started with panel=...)
  Taskbar        name, entries(): one item per entry the task bar shows
  Program        wait_notice(), assert_no_notice(), main_window(), windows(),
                 cell(n), cells(), cell_texts(), cell_images(), guess_button(),
                 again_button(), label_at(), focus_widget(), wait_focus(),
                 play_first_trick(), close_notices(), wait_dealt(),
                 wait_painted_deal(), send_signal(), wait_exit(), output(),
                 dialog_widget()
  Notice         text, title, window, ok_button(), close(way)
  Window         an X client window: title(), geometry(), frame_rect(), state(),
                 allowed_actions(), close_button(), iconify_button(), activate() ...
  Widget         an accessible object: role, name, text, extents(), focused
  TopLevelWatcher  new top-level windows and focus changes, from X events
  SessionTestCase  a unittest base with a fresh Session per test; failed()
  pyatspi()      the pyatspi module, for tests that read the bus themselves
  run_command(), die_with_parent()  a tool run on a session's display; a
                 preexec_fn that ends a child with the harness
The xdisplay command next to this package brings up a private display (and a
window manager) for programs that are not Python.
Widgets of the main window are found by role and place (the cells by where
they stand), so that they are found whatever accessible names they carry.

Every wait is a bounded wait for a condition (wait_until, or wait_settled for
one that must last); the only timed stretch is assert_stays(), which checks that
something does NOT happen within a generous bound after the program has visibly
handled the input before it.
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
