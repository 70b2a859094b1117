"""Private X servers: Xvfb on a display that no other server holds, and a window
manager on it, each up before anything uses it. Sessions start theirs here;
programs outside Python (the display-loss test, the benchmarks) run main()
through the xdisplay command next to this package.
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from .processes import die_with_parent, run_command, stop_process
from .waiting import STARTUP_TIMEOUT, WaitTimeout, wait_until
from .windows import parse_xprop, window_ids

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # tests/e2e
OPENBOX_RC = os.path.join(HERE, "openbox-rc.xml")
SCREEN = (1280, 1024)
DPI = 96

# The window managers a session can run, each with its default configuration
# (openbox with the committed one), started as a desktop session starts them.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--config-file", OPENBOX_RC, "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--sm-disable"],
    "kwin_x11": ["kwin_x11"],
    "icewm": ["icewm"],
    "fluxbox": ["fluxbox"],
    "fvwm": ["fvwm", "-s"],
}
# openbox as the machine has it configured: the benchmarks compare with other
# programs as they run on a stock desktop.
STOCK_OPENBOX = ["openbox", "--sm-disable"]


def _spawn(args, log_path, env, **kw):
    with open(log_path, "wb") as log:
        return subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                preexec_fn=die_with_parent, **kw)


def _read(path):
    with open(path, "rb") as f:
        return f.read().decode(errors="replace").strip()


def start_xvfb(log_dir, screen=SCREEN, dpi=DPI, args=()):
    """Starts Xvfb on a free display; returns (process, display name) once it accepts clients.

    The server's own lock file decides which display is free, so parallel
    runs cannot both take one. The numbers tried start high, away from the
    displays that desktops and other tools take by habit. Its output goes to
    xvfb-<number>.log in log_dir.
    """
    base = 100 + os.getpid() % 800
    for number in range(base, base + 100):
        log_path = os.path.join(log_dir, f"xvfb-{number}.log")
        read_end, write_end = os.pipe()
        proc = _spawn(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                       f"{screen[0]}x{screen[1]}x24", "-dpi", str(dpi), "-nolisten", "tcp", "-noreset", *args],
                      log_path, os.environ.copy(), pass_fds=(write_end,))
        os.close(write_end)
        reported = b""
        deadline = time.monotonic() + STARTUP_TIMEOUT
        try:
            while not reported.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    proc.kill()
                    proc.wait()
                    raise WaitTimeout("Xvfb did not report that it is ready: " + _read(log_path))
                chunk = os.read(read_end, 16)
                if not chunk:
                    break  # it ended: the display is taken
                reported += chunk
        finally:
            os.close(read_end)
        if reported.endswith(b"\n"):
            return proc, ":" + reported.decode().strip()
        proc.wait()
        os.unlink(log_path)
    raise RuntimeError(f"no free X display from :{base} to :{base + 99}")


def wm_up(env):
    """Whether a window manager manages the screen of env's DISPLAY (_NET_SUPPORTING_WM_CHECK)."""
    def check(*args):
        out = run_command(["xprop", *args, "_NET_SUPPORTING_WM_CHECK"], env, check=False)
        return window_ids(parse_xprop(out.decode("utf-8", errors="replace")).get("_NET_SUPPORTING_WM_CHECK"))
    ids = check("-root")
    return bool(ids) and check("-id", hex(ids[0])) == ids


def start_window_manager(name, command, env, log_dir):
    """Starts a window manager and returns its process once it manages the screen.

    Windows mapped before it is up are never managed, so nothing may start before.
    Its output goes to <name>.log in log_dir.
    """
    if not shutil.which(command[0]):
        raise RuntimeError(f"{command[0]} is not installed: run script/bootstrap")
    proc = _spawn(command, os.path.join(log_dir, f"{name}.log"), env)
    try:
        wait_until(lambda: wm_up(env), STARTUP_TIMEOUT, f"{name} to manage the screen (_NET_SUPPORTING_WM_CHECK)")
    except WaitTimeout:
        proc.kill()
        proc.wait()
        raise
    return proc


def main(argv=None):
    """The xdisplay command: a private display for programs that are not Python.

    Prints "<display> <Xvfb's pid>" once the server (and the window manager)
    is up, then holds them until it is sent SIGTERM, SIGINT or SIGHUP, its
    parent ends, or the server ends; then stops what it started and exits.
    """
    parser = argparse.ArgumentParser(prog="xdisplay", description=main.__doc__.splitlines()[0])
    parser.add_argument("--screen", default=f"{SCREEN[0]}x{SCREEN[1]}", help="WIDTHxHEIGHT")
    parser.add_argument("--dpi", type=int, default=DPI)
    parser.add_argument("--window-manager", default="openbox",
                        choices=sorted(WINDOW_MANAGERS) + ["openbox-stock", "none"],
                        help="openbox-stock: openbox without the tests' configuration")
    args = parser.parse_args(argv)
    die_with_parent()
    stop = []
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, lambda signum, frame: stop.append(signum))
    width, height = (int(v) for v in args.screen.split("x"))
    logs = tempfile.mkdtemp(prefix="korvalin-xdisplay-")
    procs = []
    try:
        server, display = start_xvfb(logs, (width, height), args.dpi)
        procs.append(server)
        if args.window_manager != "none":
            command = STOCK_OPENBOX if args.window_manager == "openbox-stock" else WINDOW_MANAGERS[args.window_manager]
            procs.append(start_window_manager(args.window_manager, command, dict(os.environ, DISPLAY=display), logs))
        print(display, server.pid, flush=True)
        while not stop and server.poll() is None:
            time.sleep(0.05)
        return 0
    except (RuntimeError, WaitTimeout) as e:
        print(f"xdisplay: {e}", file=sys.stderr)
        for name in sorted(os.listdir(logs)):
            print(f"--- {name}\n{_read(os.path.join(logs, name))}", file=sys.stderr)
        return 1
    finally:
        for proc in reversed(procs):
            stop_process(proc)
        shutil.rmtree(logs, ignore_errors=True)
