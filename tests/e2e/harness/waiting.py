"""Bounded waits: every wait of the harness is one for a condition, with a bound
after which the test fails."""

import time

# How long a condition may take on a loaded two-core machine before a wait fails.
STARTUP_TIMEOUT = 30.0
ACTION_TIMEOUT = 15.0
WM_RETRY_AFTER = 3.0  # how long a window manager key may take before it is pressed again
# How long nothing must happen for "no notice appears" to hold.
QUIET_PERIOD = 2.0


class WaitTimeout(AssertionError):
    """A condition did not come true within its bound; a test failure."""


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns something true; returns that value.
    what may be a callable, asked only on a timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def wait_settled(condition, duration, timeout, what, interval=0.05):
    """Polls until condition() has held without a break for duration seconds: a
    state a window manager may pass through and be answered out of (a maximise
    that the program takes back) counts only once it has lasted. what may be a
    callable, asked on a timeout, to say the state the wait ended in."""
    deadline = time.monotonic() + timeout
    since = None
    while True:
        now = time.monotonic()
        if condition():
            since = now if since is None else since
            if now - since >= duration:
                return
        else:
            since = None
        if now >= deadline:
            what = what() if callable(what) else what
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what} to hold for {duration:.1f} s")
        time.sleep(interval)


def assert_stays(condition, duration, what, interval=0.05):
    """Fails as soon as condition() stops holding within duration seconds."""
    deadline = time.monotonic() + duration
    while True:
        value = condition()
        if value is not True:
            raise AssertionError(f"{what}: {value}")
        if time.monotonic() >= deadline:
            return
        time.sleep(interval)
