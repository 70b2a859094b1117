"""The edges of the world: the real program started in odd environments and under faults.

One table, ROWS, names each case: a clean environment plus one change (an
environment variable, an argument, a descriptor, a display that is missing or
refuses, a signal, the window manager going away) and what must come of it.
A row that should start waits for the first notice, does its deed and closes the
main window: the program must exit 0. A row that should not start must exit 1
with its reason as the last line of stderr (the only line, where the program is
the only one to speak). No row may leave a core file: the program runs in a
folder of its own with core dumps allowed.

Each row has its own private X server (Xvfb, with openbox where the program
should start), or none; rows run side by side in worker processes.
"""

import concurrent.futures
import multiprocessing
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness

WORKERS = 6
END_TIMEOUT = 15.0  # a hang bound for a failing start or a close, not a speed goal

NO_DISPLAY = r'^korvalin: no X display: DISPLAY is not set; start KORVALIN from a desktop session'
CANNOT_OPEN = r'^korvalin: cannot open the X display "{display}": '
NO_SERVER = CANNOT_OPEN + r"no X server answers there, or it refused the connection \(check DISPLAY and XAUTHORITY\)"
REFUSED = CANNOT_OPEN + r'the server refused the connection \("Authorization required[^"]*"; check XAUTHORITY\)'
NO_SCREEN = r'^korvalin: the window system "linuxfb" has no screen to show the window on$'


def row(name, expect="runs", env=None, unset=(), args=(), display="openbox", fds=None, deed=None, line=None,
        only_line=True):
    """One case. expect: "runs" or "fails"; env/unset: the one change to the clean
    environment ("{tmp}" is a scratch folder of the row, "{readonly}" one nobody can write);
    display: "openbox", "none", "free" (a number no server has), "auth" (a server that
    wants a cookie); fds: "stderr-closed", "stderr-dead-pipe", "all-closed"; deed: what
    happens once the first notice is up (or, for "early-sigterm", right after exec);
    line: what stderr's last line must match where the start fails."""
    return dict(name=name, expect=expect, env=env or {}, unset=tuple(unset), args=tuple(args), display=display,
                fds=fds, deed=deed, line=line, only_line=only_line)


ROWS = [
    # Failed before: aborted with status 134 and a core, or crashed, or hung, or was killed.
    row("DISPLAY unset", "fails", unset=["DISPLAY"], display="none", line=NO_DISPLAY),
    row("DISPLAY empty", "fails", env={"DISPLAY": ""}, display="none", line=NO_DISPLAY),
    row("DISPLAY with no server", "fails", display="free", line=NO_SERVER),
    row("DISPLAY not a display name", "fails", env={"DISPLAY": ":abc"}, display="none",
        line=CANNOT_OPEN.replace("{display}", ":abc") + "not a display name"),
    row("XAUTHORITY wrong", "fails", env={"XAUTHORITY": "{tmp}/no-such-file"}, display="auth", line=REFUSED),
    row("XAUTHORITY unset, no cookie in HOME", "fails", unset=["XAUTHORITY"], display="auth", line=REFUSED),
    row("stderr closed, a start-up warning", env={"QT_STYLE_OVERRIDE": "bogus"}, fds="stderr-closed"),
    row("every standard descriptor closed, a start-up warning", env={"QT_STYLE_OVERRIDE": "bogus"},
        fds="all-closed"),
    row("stderr a pipe nobody reads, a start-up warning", env={"QT_STYLE_OVERRIDE": "bogus"},
        fds="stderr-dead-pipe"),
    row("SIGTERM from 0 ms after exec on", deed="early-sigterm"),
    row("linuxfb without a framebuffer", "fails", env={"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"},
        display="none", line=NO_SCREEN, only_line=False),
    row("QT_SCALE_FACTOR 45", env={"QT_SCALE_FACTOR": "45"}),
    row("-reverse", args=["-reverse"]),
    # Held before, and must go on holding.
    *[row(f"locale {name}", env={"LC_ALL": name, "LANG": name})
      for name in ("C", "POSIX", "C.UTF-8", "sr_RS.UTF-8", "sr_RS@latin", "tr_TR", "tr_TR.UTF-8", "he_IL.UTF-8",
                   "ar_EG.UTF-8", "xx_YY.UTF-8")],
    row("HOME unset", unset=["HOME"]),
    row("HOME read-only", env={"HOME": "{readonly}"}),
    row("HOME missing", env={"HOME": "{tmp}/no-such-home"}),
    row("XDG_RUNTIME_DIR unset", unset=["XDG_RUNTIME_DIR"]),
    row("XDG_RUNTIME_DIR read-only", env={"XDG_RUNTIME_DIR": "{readonly}"}),
    row("XDG_RUNTIME_DIR missing", env={"XDG_RUNTIME_DIR": "{tmp}/no-such-runtime"}),
    row("QT_FONT_DPI 1", env={"QT_FONT_DPI": "1"}),
    row("QT_FONT_DPI 600", env={"QT_FONT_DPI": "600"}),
    row("QT_SCALE_FACTOR 0.5", env={"QT_SCALE_FACTOR": "0.5"}),
    row("QT_SCALE_FACTOR 3", env={"QT_SCALE_FACTOR": "3"}),
    row("QT_SCALE_FACTOR not a number", env={"QT_SCALE_FACTOR": "abc"}),
    row("QT_STYLE_OVERRIDE windows", env={"QT_STYLE_OVERRIDE": "windows"}),
    row("QT_STYLE_OVERRIDE unknown", env={"QT_STYLE_OVERRIDE": "bogus"}),
    row("unknown arguments", args=["--no-such-option", "value", "-x"]),
    row("SIGSTOP and SIGCONT in a notice", deed="stop-cont"),
    row("100 terminate signals in a burst", deed="burst"),
    row("window manager killed mid-trick", deed="kill-wm"),
    row("window manager replaced mid-trick", deed="replace-wm"),
    row("two instances", deed="second-instance"),
]


# --------------------------------------------------------------------------
# One row, in a worker process of its own.

def _readonly_dir(tmp):
    """A folder no one may create files in; root ignores modes, so it gets one of sysfs."""
    if os.geteuid() == 0:
        return "/sys/kernel"
    path = os.path.join(tmp, "readonly")
    os.mkdir(path, 0o500)
    return path


def _free_display():
    """A display number that no server holds, by the same lock files Xvfb uses."""
    for number in range(50, 100):
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return f":{number}"
    raise RuntimeError("no free display number from :50 to :99")


class _AuthServer:
    """An Xvfb that accepts only clients with its cookie (none is given to the program)."""

    def __init__(self, tmp):
        self.cookie_file = os.path.join(tmp, "server-auth")
        cookie = subprocess.run(["mcookie"], capture_output=True, check=True).stdout.decode().strip()
        # The server takes every cookie of the file whatever display its entry names, and
        # reads the file as it starts; a client looks its cookie up by the display it opens.
        subprocess.run(["xauth", "-f", self.cookie_file, "add", ":0", ".", cookie], check=True, capture_output=True)
        self.proc, self.display = harness.start_xvfb(tmp, args=("-auth", self.cookie_file))
        subprocess.run(["xauth", "-f", self.cookie_file, "add", self.display, ".", cookie], check=True,
                       capture_output=True)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def _start(program, tmp, env, args, fds):
    """Starts the program in tmp; returns the process and the file its stderr goes to."""
    argv = [program, *args]
    if fds == "stderr-closed":
        argv = ["/bin/sh", "-c", 'exec "$0" "$@" 2>&-', *argv]
    elif fds == "all-closed":
        argv = ["/bin/sh", "-c", 'exec "$0" "$@" <&- >&- 2>&-', *argv]
    err_path = os.path.join(tmp, "stderr")
    if fds == "stderr-dead-pipe":
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody will ever read: a write fails with EPIPE, or SIGPIPE kills
        stderr = write_end
    else:
        stderr = open(err_path, "wb")
    try:
        proc = subprocess.Popen(argv, env=env, cwd=os.path.join(tmp, "cwd"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr)
    finally:
        os.close(stderr) if isinstance(stderr, int) else stderr.close()
    return proc, err_path


def _program_windows(session, pid):
    return [w for w in session.client_list() if w.pid() == pid]


def _wait_first_notice(session, proc, what="the first notice"):
    def notice():
        if proc.poll() is not None:
            raise AssertionError(f"the program ended with status {proc.returncode} before {what} opened")
        for w in _program_windows(session, proc.pid):
            if w.transient_for() and harness.TITLE_PATTERN.match(w.wm_name() or "") and w.viewable():
                return w
        return None
    return harness.wait_until(notice, harness.STARTUP_TIMEOUT, what)


def _close_main(session, proc):
    main = [w for w in _program_windows(session, proc.pid) if w.transient_for() is None]
    if not main:
        raise AssertionError("the program has no main window to close")
    main[0].close_via_wm()


def _wait_exit(proc, what):
    try:
        return proc.wait(END_TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise AssertionError(f"the program did not end within {END_TIMEOUT:.0f} s after {what}") from None


def _replace_wm(session, kill_first):
    """Kills openbox (or starts one with --replace) while the notice is open; a new one manages the screen."""
    old = session.process("openbox")
    if kill_first:
        old.kill()
        old.wait()
    session.spawn("openbox", ["openbox", "--config-file", harness.OPENBOX_RC, "--sm-disable", "--replace"],
                  session.env)
    harness.wait_until(lambda: old.poll() is not None, harness.ACTION_TIMEOUT, "the old openbox to go")
    harness.wait_until(session.wm_up, harness.STARTUP_TIMEOUT, "the new openbox to manage the screen")


def _run_deed(deed, session, proc, program, tmp, env, args):
    """Does the row's deed with the first notice open; returns the what for the exit it expects."""
    if deed == "stop-cont":
        proc.send_signal(signal.SIGSTOP)
        time.sleep(0.5)
        proc.send_signal(signal.SIGCONT)
        _wait_first_notice(session, proc, "the notice after SIGCONT")
    elif deed == "burst":
        for i in range(100):
            proc.send_signal((signal.SIGTERM, signal.SIGINT, signal.SIGHUP)[i % 3])
        return "100 terminate signals"
    elif deed in ("kill-wm", "replace-wm"):
        _replace_wm(session, kill_first=deed == "kill-wm")
        _wait_first_notice(session, proc, "the notice under the new window manager")
    elif deed == "second-instance":
        os.mkdir(os.path.join(tmp, "cwd2"))
        second = subprocess.Popen([program, *args], env=env, cwd=os.path.join(tmp, "cwd2"),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            _wait_first_notice(session, second, "the second instance's first notice")
            _close_main(session, second)
            status = _wait_exit(second, "closing the second instance")
            if status != 0:
                raise AssertionError(f"the second instance ended with status {status}")
        finally:
            if second.poll() is None:
                second.kill()
                second.wait()
    _close_main(session, proc)
    return "closing the main window"


def _has_socket(pid):
    """Whether the process holds a socket: past the dynamic loader, in the program's own code."""
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:") for fd in os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return False


def _early_sigterm(program, tmp, env, args):
    """SIGTERM 0, 3, 6 ... ms after exec: the program must end with 0 whenever it has begun to run.

    While the dynamic loader maps the libraries (10 ms and more) none of the
    program's code has run and the signal kills it, as it kills any program then.
    The first thing the program does is catch the signals and open a socket pair;
    a process that holds a socket when the signal is sent must therefore end with
    0. The delays grow until ten signals have come that late.
    """
    caught, bad, delay_ms = 0, [], 0
    while caught < 10:
        if delay_ms > 500:
            raise AssertionError(f"only {caught} signals came once the program ran, up to {delay_ms} ms")
        proc = subprocess.Popen([program, *args], env=env, cwd=os.path.join(tmp, "cwd"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay_ms / 1000)
        running = _has_socket(proc.pid)
        proc.send_signal(signal.SIGTERM)
        status = _wait_exit(proc, f"SIGTERM {delay_ms} ms after exec")
        caught += running
        if status != 0 and (running or status != -signal.SIGTERM):
            bad.append((delay_ms, status))
        delay_ms += 3
    if bad:
        raise AssertionError(f"ended with (ms after exec, status) {bad}, not 0")


def run_row(case, program):
    """Runs one row; returns None when it holds, else what went wrong (with the program's stderr)."""
    tmp = tempfile.mkdtemp(prefix="korvalin-edge-")
    os.mkdir(os.path.join(tmp, "cwd"))
    session = auth = None
    err_path = None
    try:
        if case["display"] == "openbox":
            session = harness.Session(program)
            session.start()
            env = dict(session.env)
        else:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(tmp, "home"),
                   "LANG": "C.UTF-8"}
            os.mkdir(env["HOME"])
            if case["display"] == "free":
                env["DISPLAY"] = _free_display()
            elif case["display"] == "auth":
                auth = _AuthServer(tmp)
                env["DISPLAY"] = auth.display
        env["QT_QPA_PLATFORM"] = "xcb"
        readonly = _readonly_dir(tmp) if "{readonly}" in str(case["env"]) else None
        for key, value in case["env"].items():
            env[key] = value.replace("{tmp}", tmp).replace("{readonly}", readonly or "")
        for key in case["unset"]:
            env.pop(key, None)
        args = list(case["args"])

        if case["deed"] == "early-sigterm":
            _early_sigterm(program, tmp, env, args)
            return None

        proc, err_path = _start(program, tmp, env, args, case["fds"])
        problems = []
        try:
            if case["expect"] == "fails":
                status = _wait_exit(proc, "a start that cannot succeed")
                lines = _stderr_lines(err_path)
                pattern = case["line"].replace("{display}", re.escape(env.get("DISPLAY", "")))
                if status != 1:
                    problems.append(f"ended with status {status}, not 1; stderr: {lines}")
                elif not lines or not re.search(pattern, lines[-1]):
                    problems.append(f"stderr's last line does not match {pattern!r}: {lines}")
                elif case["only_line"] and len(lines) != 1:
                    problems.append(f"stderr has {len(lines)} lines, not one: {lines}")
            else:
                _wait_first_notice(session, proc)
                what = _run_deed(case["deed"], session, proc, program, tmp, env, args)
                status = _wait_exit(proc, what)
                if status != 0:
                    problems.append(f"ended with status {status} after {what}, not 0")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        cores = [name for name in os.listdir(os.path.join(tmp, "cwd")) if name.startswith("core")]
        if cores:
            problems.append(f"left a core file: {cores}")
        return "; ".join(problems) or None
    except Exception as e:
        lines = _stderr_lines(err_path) if err_path else []
        return f"{type(e).__name__}: {e}; stderr: {lines[-5:]}"
    finally:
        if session:
            session.stop()
        if auth:
            auth.stop()
        shutil.rmtree(tmp, ignore_errors=True)


def _stderr_lines(path):
    if not path or not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return [line for line in f.read().decode(errors="replace").splitlines() if line.strip()]


def _allow_cores():
    # A crash leaves a core file in the program's folder (core_pattern "core") for the check to find.
    soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def _settled_screen(session):
    """The screen once two screenshots in a row are the same: everything painted."""
    previous = None
    def settled():
        nonlocal previous
        image = session.screenshot()
        same = previous is not None and image.data == previous.data
        previous = image
        return image if same else None
    return harness.wait_until(settled, harness.ACTION_TIMEOUT, "the screen to settle", interval=0.2)


class Edges(unittest.TestCase):
    def test_reverse_looks_as_given(self):
        """With -reverse the window and the first notice look exactly as without it."""
        program = os.environ["KORVALIN_PROGRAM"]
        tmp = tempfile.mkdtemp(prefix="korvalin-edge-")
        os.mkdir(os.path.join(tmp, "cwd"))
        screens = {}
        with harness.Session(program) as session:
            try:
                for args in ((), ("-reverse",)):
                    proc, _ = _start(program, tmp, dict(session.env, QT_QPA_PLATFORM="xcb"), args, None)
                    try:
                        _wait_first_notice(session, proc)
                        screens[args] = _settled_screen(session)
                        _close_main(session, proc)
                        self.assertEqual(_wait_exit(proc, "closing the main window"), 0)
                    finally:
                        if proc.poll() is None:
                            proc.kill()
                            proc.wait()
                if screens[()].data != screens[("-reverse",)].data and harness.ARTIFACTS:
                    for args, image in screens.items():
                        image.save(os.path.join(harness.ARTIFACTS, f"edges{''.join(args) or '-plain'}.png"),
                                   session.env)
                self.assertTrue(screens[()].data == screens[("-reverse",)].data,
                                "the screen under -reverse differs from the one without it")
            finally:
                shutil.rmtree(tmp, ignore_errors=True)

    def test_every_row(self):
        program = os.environ["KORVALIN_PROGRAM"]
        _allow_cores()
        start = time.monotonic()
        context = multiprocessing.get_context("fork")
        with concurrent.futures.ProcessPoolExecutor(WORKERS, mp_context=context) as pool:
            futures = {case["name"]: pool.submit(run_row, case, program) for case in ROWS}
            results = {name: future.result() for name, future in futures.items()}
        print(f"edges: {len(ROWS)} rows in {time.monotonic() - start:.1f} s")
        for name, failure in results.items():
            with self.subTest(row=name):
                if failure:
                    self.fail(failure)
