"""The processes of a run: a private D-Bus session for the whole run, children
that end with the harness, and short tool commands."""

import atexit
import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from .waiting import ACTION_TIMEOUT, WaitTimeout, wait_until

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """A preexec_fn: the child gets SIGTERM when the harness ends."""
    # If the harness is killed outright, what it started goes with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


# The sessions not yet stopped, stopped however the run ends.
live_sessions = []


def _stop_all_sessions():
    for session in list(live_sessions):
        session.stop()


def _on_fatal_signal(signum, frame):
    _stop_all_sessions()
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)


def _on_orphaned(signum, frame):
    _stop_all_sessions()
    shutil.rmtree(os.environ.get("XDG_RUNTIME_DIR", ""), ignore_errors=True)
    os.killpg(os.getpgrp(), signal.SIGTERM)  # the buses and this process


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def ensure_private_bus():
    """Runs the rest of this process under its own D-Bus session.

    Called first thing in a runner: the first call starts dbus-run-session with
    this same script under it, waits for it and exits with its status; in that
    child the call returns at once. Qt's accessibility and pyatspi then talk over
    a bus that nothing else on the machine sees, and which ends with the run.
    The accessibility bus puts its socket in XDG_RUNTIME_DIR (or ~/.cache), so
    each run gets a runtime directory of its own: parallel runs would otherwise
    take each other's socket.

    Also makes sure that whatever the sessions started is stopped on SIGTERM,
    SIGHUP and exit.
    """
    marker = "KORVALIN_E2E_PRIVATE_BUS"
    if os.environ.get(marker) != "1":
        runtime = tempfile.mkdtemp(prefix="korvalin-e2e-bus-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER")}
        env.update({marker: "1", "XDG_RUNTIME_DIR": runtime})
        argv = ["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:]
        sys.stdout.flush()
        sys.stderr.flush()
        # A process group of its own holds the run: the bus, the test process and all it starts.
        child = subprocess.Popen(argv, env=env, preexec_fn=die_with_parent, start_new_session=True)

        def forward(signum, frame):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(child.pid, signum)
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, forward)
        status = child.wait()
        # The accessibility bus and registry end with the session bus; what is left then goes.
        try:
            wait_until(lambda: not _group_alive(child.pid), 10, "the run's processes to end")
        except WaitTimeout:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(child.pid, signal.SIGKILL)
        shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(status if status >= 0 else 128 - status)
    # Under dbus-run-session: if the run's first process is killed outright, this one
    # is told and ends the run itself.
    signal.signal(signal.SIGUSR1, _on_orphaned)
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGUSR1)
    atexit.register(_stop_all_sessions)
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, _on_fatal_signal)


def enter_own_namespace():
    """Runs the rest of this process in a mount and network namespace of its own, with its own X socket folder.

    Called first thing in a runner, before ensure_private_bus: the first call
    runs this same script again under unshare(1), which replaces the process;
    in the new namespace the call mounts an empty /tmp/.X11-unix and returns.
    GNOME's and KDE's compositors pick their Xwayland display themselves: they
    take a number whose lock file in /tmp is free, as every X server of the
    machine does, but their sockets (in /tmp/.X11-unix, and the abstract ones of
    the network namespace) are seen by no other server's clients, nor theirs
    by the compositors'. Everything the run starts is inside, its buses too.
    """
    marker = "KORVALIN_E2E_OWN_NAMESPACE"
    if os.environ.get(marker) in ("ready", "network"):
        return  # the run's later processes (under dbus-run-session) are inside already
    if os.environ.get(marker) != "entered":
        sys.stdout.flush()
        sys.stderr.flush()
        # In a chroot whose root is no mount point (a clean test chroot) the mounts cannot be
        # made private, and a mount would reach the chroot's other runs: the network alone
        # is the run's own there, and its compositors take a display whose lock file is free.
        own_mounts = root_is_mount_point()
        os.environ[marker] = "entered" if own_mounts else "network"
        os.execvp("unshare", ["unshare"] + (["--mount"] if own_mounts else []) + ["--net", "--", sys.executable,
                                                                                  os.path.abspath(sys.argv[0])]
                  + sys.argv[1:])
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "korvalin-e2e-x11", "/tmp/.X11-unix"], check=True)
    os.environ[marker] = "ready"


def root_is_mount_point():
    """Whether / is a mount point of this process's view (it is not in a plain chroot)."""
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == "/" for line in mounts)


def stop_process(proc, grace=5):
    """Asks a process to end, and kills it if it has not within the grace period."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(grace)


def run_command(args, env, timeout=ACTION_TIMEOUT, check=True, input=None):
    try:
        done = subprocess.run(args, env=env, capture_output=True, timeout=timeout, input=input,
                              preexec_fn=die_with_parent)
    except subprocess.TimeoutExpired as e:
        raise WaitTimeout(f"{args[0]} did not finish within {timeout} s") from e
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return done.stdout
