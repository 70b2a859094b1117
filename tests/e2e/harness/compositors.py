"""Wayland compositors for the end-to-end tests, beside the X sessions.

WaylandSession is what weston's and sway's sessions share: the program on
Qt's Wayland platform with no X server to fall back to, read as a
WaylandProgram over the accessibility bus.

SwaySession runs sway 1.7 headless (wlroots' headless back end, no input
devices). sway will not run as root, so it runs under a user id that no
account has (free_uid): no account is made and no system file touched (a user
namespace would do, but the kernel refuses one to a process in a chroot), in
a temporary runtime directory that id owns. The program, the readers and the
input stay the harness's own (root) processes: they reach sway's sockets by
path. Keys come from wtype, which speaks the virtual-keyboard protocol; one
wtype stays connected for the whole session, so that the seat has a keyboard
from before the program starts (a client that saw a seat without one has no
keyboard to be sent keys on). Windows are read
from sway's tree over its IPC socket (swaymsg), widgets over the
accessibility bus.
"""

import glob
import grp
import json
import os
import pwd
import shutil
import tempfile
import time

import harness

SWAY_CONFIG = """\
output HEADLESS-1 resolution {width}x{height}
# The program must find no X server to fall back to.
xwayland disable
"""


def free_uid():
    """A user and group id that no account or group of this machine has (Debian's on-demand range)."""
    taken = {p.pw_uid for p in pwd.getpwall()} | {g.gr_gid for g in grp.getgrall()}
    return next(i for i in range(61000, 65000) if i not in taken)


class WaylandSession(harness.Session):
    """A compositor on the session's Xvfb; the program runs on Qt's Wayland platform there, read over AT-SPI alone.

    A subclass's start() sets wayland_display, the name of the compositor's socket.
    """

    wayland_display = None

    def wayland_env(self):
        """The session's environment for a Wayland client, with no X server to fall back to."""
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = self.wayland_display
        return env

    def launch(self, path=None, args=()):
        path = path or self.program_path
        env = dict(self.wayland_env(), QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = WaylandProgram(self, path, env, args)
        self.programs.append(program)
        return program


class WaylandProgram(harness.Program):
    def wait_dialog(self, text, timeout=harness.ACTION_TIMEOUT):
        """Waits for the open notice with this text to hold the keyboard focus on its button; returns it."""
        from gi.repository import GLib

        def focused():
            try:
                dialog = self.dialog_widget()
                if dialog is None:
                    return None
                notice = harness.Notice(self, None, dialog)
                return notice if notice.text == text and notice.ok_button().focused else None
            except GLib.GError:
                return None  # the box closing as it is read: the next look sees the next one
        try:
            return harness.wait_until(focused, timeout, f"the notice {text!r} with the focus on its button")
        except harness.WaitTimeout as e:
            dialog = self.dialog_widget()
            raise harness.WaitTimeout(
                f"{e}; open is {harness.Notice(self, None, dialog).text if dialog else 'no notice'!r}"
                f"{', its button unfocused' if dialog else ''}") from None

    def dialog_widget(self):
        # Read over the bus alone, a box can go away between listing it and reading
        # it; the read is tried again.
        from gi.repository import GLib
        for _ in range(20):
            try:
                return super().dialog_widget()
            except GLib.GError:
                time.sleep(0.05)
        return super().dialog_widget()

    def assert_no_dialog(self, why):
        harness.assert_stays(lambda: self.dialog_widget() is None or "a notice is open", harness.QUIET_PERIOD, why)


class SwaySession(WaylandSession):
    """sway, headless, under a user id of no account; the Xvfb below it only gives failed tests a screen to save."""

    def __init__(self):
        super().__init__(window_manager=None)
        self.sway_runtime = None

    def start(self):
        super().start()
        for tool in ("sway", "swaymsg", "wtype", "setpriv"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is not installed: run script/bootstrap")
        uid = free_uid()
        # Outside the run's own runtime directory, which only root may enter.
        self.sway_runtime = tempfile.mkdtemp(prefix="korvalin-sway-")
        os.chown(self.sway_runtime, uid, uid)
        config = os.path.join(self.sway_runtime, "config")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG.format(width=self.screen[0], height=self.screen[1]))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.sway_runtime,
               "XDG_RUNTIME_DIR": self.sway_runtime, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman", "LANG": "C.UTF-8"}
        self.spawn("sway", ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups",
                            "sway", "--config", config], env)

        def sockets():
            displays = [p for p in glob.glob(os.path.join(self.sway_runtime, "wayland-*"))
                        if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.sway_runtime, "sway-ipc.*.sock"))
            return (displays[0], ipc[0]) if displays and ipc else None
        self.wayland_display, self.swaysock = harness.wait_until(sockets, harness.STARTUP_TIMEOUT,
                                                                 "sway's Wayland and IPC sockets")
        harness.wait_until(lambda: self.outputs(), harness.STARTUP_TIMEOUT, "sway's headless output")
        self.spawn("keyboard", ["wtype", "-s", "3600000", "-k", "Shift_L"], self.wayland_env())

    def stop(self):
        super().stop()
        if self.sway_runtime:
            shutil.rmtree(self.sway_runtime, ignore_errors=True)
            self.sway_runtime = None

    # -- sway's IPC

    def swaymsg(self, *args):
        env = dict(self.env, SWAYSOCK=self.swaysock)
        return harness.run_command(["swaymsg", "--raw", *args], env).decode()

    def outputs(self):
        return json.loads(self.swaymsg("-t", "get_outputs"))

    def views(self):
        """Every window sway shows, tiled or floating, as its tree nodes."""
        out = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                out.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-t", "get_tree")))
        return out

    def focused_view(self):
        return next((v for v in self.views() if v.get("focused")), None)

    def close_view(self, view):
        """Asks the window to close (xdg_toplevel.close), as sway's kill binding does."""
        self.swaymsg(f"[con_id={view['id']}]", "kill")

    # -- input

    def key(self, *keys):
        for key in keys:
            harness.run_command(["wtype", "-k", key], self.wayland_env())


# --------------------------------------------------------------------------
# weston (X11 back end on the session's Xvfb): the screen is weston's output.

FORM_SILVER = bytes((192, 192, 192))  # the main window's fixed background


def main_client_top_right(image):
    """(right, top) of the main window's client area on weston's output, found by its silver background; or None.

    Wayland tells no client where a window is; the main window is the one wide
    silver area on the screen (a notice is far narrower than 300 pixels).
    """
    for y in range(image.height):
        row = image.crop((0, y, image.width, 1))
        if sum(1 for x in range(image.width) if row[3 * x:3 * x + 3] == FORM_SILVER) >= 300:
            below = image.crop((0, y + 2, image.width, 1))
            return max(x for x in range(image.width) if below[3 * x:3 * x + 3] == FORM_SILVER), y
    return None


def main_client_width(image):
    """The width of the main window's client area on weston's output, edge to edge of its silver top row; or None.

    Edge to edge, since weston's pointer may stand over the row after a click on the title bar.
    """
    corner = main_client_top_right(image)
    if corner is None:
        return None
    right, top = corner
    row = image.crop((0, top + 2, right + 1, 1))
    left = next(x for x in range(right + 1) if row[3 * x:3 * x + 3] == FORM_SILVER)
    return right - left + 1


def click_on_weston(session, x, y):
    """Clicks at a point of weston's output.

    weston's X11 back end follows the X pointer by its relative moves; driven
    into the top-left corner first, its pointer then stands where the X one does.
    """
    for _ in range(3):
        session.move_pointer(session.screen[0] - 1, session.screen[1] - 1)
        session.move_pointer(0, 0)
    session.move_pointer(x, y)
    session.xdotool("click", 1)


# Where Qt's own title bar (its "bradient" decoration) puts the close button:
# from the client area's top-right corner, left and up.
QT_TITLE_BAR_CLOSE_OFFSET = (-13, -16)
# The maximise button sits one button (and its gap) left of the close button,
# the minimise button one more to the left.
QT_TITLE_BAR_MAXIMISE_OFFSET = (-36, -16)
QT_TITLE_BAR_MINIMISE_OFFSET = (-59, -16)
# Well left of the buttons, on the caption: a click there only gives the window the keyboard.
QT_TITLE_BAR_CAPTION_OFFSET = (-200, -16)
# Qt's frame around a client area: left and right borders together, the right
# border alone, the title bar's height.
QT_TITLE_BAR_MARGINS = (6, 3, 30)


NOTICE_GREY = bytes((239, 239, 239))  # a notice's background and Qt's title bar alike


def notice_frame_top_right(image, frame_width):
    """(right, top) of a notice's frame (Qt's title bar and border) on weston's output, or None.

    Found as the one run of title-bar grey as wide as the frame: its top rows
    hold no text. The main window's frame is far wider.
    """
    for y in range(image.height):
        row = image.crop((0, y, image.width, 1))
        run = 0
        for x in range(image.width + 1):
            if x < image.width and row[3 * x:3 * x + 3] == NOTICE_GREY:
                run += 1
                continue
            if frame_width - 6 <= run <= frame_width:
                return x - 1 + (frame_width - run) // 2, y  # a rounded corner shortens the top rows
            run = 0
    return None


def click_notice_maximise_button(session, notice):
    """Clicks where Qt's title bar puts a maximise button on an open notice, whether it draws one or not."""
    _, _, width, _ = notice.dialog.extents()
    frame_width = width + QT_TITLE_BAR_MARGINS[0]
    right, top = harness.wait_until(lambda: notice_frame_top_right(session.screenshot(), frame_width),
                                    harness.ACTION_TIMEOUT, "the notice on weston's screen", interval=0.2)
    # From the frame's right edge: the border, then the close button and its gap.
    click_on_weston(session, right - QT_TITLE_BAR_MARGINS[1] + QT_TITLE_BAR_MAXIMISE_OFFSET[0],
                    top + QT_TITLE_BAR_MARGINS[2] + QT_TITLE_BAR_MAXIMISE_OFFSET[1])


def click_main_title_bar(session, offset):
    """Clicks Qt's title bar on the main window, at an offset from the client area's top-right corner."""
    right, top = harness.wait_until(lambda: main_client_top_right(session.screenshot()), harness.ACTION_TIMEOUT,
                                    "the main window on weston's screen", interval=0.2)
    click_on_weston(session, right + offset[0], top + offset[1])


def click_main_close_button(session):
    """Clicks the close button that Qt draws on the main window's title bar."""
    click_main_title_bar(session, QT_TITLE_BAR_CLOSE_OFFSET)


def click_main_maximise_button(session):
    """Clicks where Qt's title bar puts a maximise button on the main window, whether it draws one or not."""
    click_main_title_bar(session, QT_TITLE_BAR_MAXIMISE_OFFSET)


def deal_and_reveal(testcase, session, program, wait_reveal, after_deal=None):
    """After the third notice: the table dealt with one key symbol and the focus on
    the guess button; after_deal(dealt) runs its checks on the dealt table, if
    given; Return opens the reveal (wait_reveal(text) waits for it), Escape
    closes it and the focus is back."""
    dealt = program.wait_dealt()
    keys = {dealt[n] for n in harness.KEY_NUMBERS}
    testcase.assertEqual(len(keys), 1, f"the key cells differ: {keys}")
    program.wait_focus(program.guess_button(), "the focus after the deal")
    program.assert_no_dialog("closing the third notice started another trick")
    if after_deal:
        after_deal(dealt)
    session.key("Return")
    wait_reveal(harness.REVEAL_PREFIX + keys.pop())
    session.key("Escape")
    program.wait_focus(program.guess_button(), "the focus after the reveal")


def main_active(program):
    """Whether the compositor has made the main window the active one, as Qt reports it on the accessibility bus."""
    return program.main_widget().has_state(harness.pyatspi().STATE_ACTIVE)


def back_without_a_trick(testcase, program, dealt, how):
    """After the main window has been left (how): active again, no notice, the focus on the guess button, the cells as dealt."""
    # A notice that opened would hold the focus instead: that is looked for first, for a message that says so.
    harness.wait_until(lambda: main_active(program) or program.dialog_widget(), harness.ACTION_TIMEOUT,
                       f"the main window to be active again after {how}")
    program.assert_no_dialog(f"{how} started a trick")
    testcase.assertTrue(main_active(program), f"the main window is not active after {how}")
    program.wait_focus(program.guess_button(), f"the focus after {how}")
    testcase.assertEqual(program.cell_texts(), dealt, f"the cells changed after {how}")


def other_wayland_client(session, env):
    """Starts another Wayland client (weston-flower, a window that draws once); returns its process.

    Not weston-simple-shm: it redraws without end and gives up when sway's
    headless output holds both of its buffers ("Both buffers busy").
    """
    return session.spawn("other-client", ["weston-flower"], env)
