"""unittest glue: a test with a fresh Session, which saves its screen and logs
when it fails."""

import importlib
import os
import signal
import sys
import unittest

from .session import Session
from .waiting import WaitTimeout


def artifacts():
    """Where screenshots and logs of a run are saved, or None: the package's ARTIFACTS, which run.py sets."""
    return importlib.import_module(__package__).ARTIFACTS


class SessionTestCase(unittest.TestCase):
    """A test with a fresh Session; on failure, its screen and logs are saved."""

    # Bounds one test as a whole, so that a hang fails the test and its session is stopped.
    test_budget = 120
    # Set where one test runs on several desktops, so that their failure screenshots do not overwrite each other.
    artifact_suffix = ""
    # The session's window manager: a key of WINDOW_MANAGERS, or None for a bare X server.
    window_manager = "openbox"

    def run(self, result=None):
        self._result = result
        return super().run(result)

    def failed(self):
        """Whether this test has failed so far."""
        result = getattr(self, "_result", None)
        return bool(result) and any(test is self for test, _ in result.failures + result.errors)

    def setUp(self):
        self.session = self.make_session()
        self.addCleanup(self._finish)
        self.session.start()
        signal.signal(signal.SIGALRM, self._out_of_time)
        signal.alarm(self.test_budget)

    def make_session(self):
        return Session(window_manager=self.window_manager)

    def _out_of_time(self, signum, frame):
        raise WaitTimeout(f"the test ran longer than {self.test_budget} s")

    def launch(self):
        return self.session.launch()

    def save_screenshot(self, name):
        """Saves the screen under the artifacts directory; returns the path (or None)."""
        if not artifacts():
            return None
        path = os.path.join(artifacts(), name)
        self.session.screenshot().save(path, self.session.env)
        return path

    def _finish(self):
        signal.alarm(0)
        if self.failed() and self.session.tmp:
            try:
                self.save_screenshot(f"failed-{self.id()}{self.artifact_suffix}.png")
            except Exception as e:
                print(f"(no screenshot: {e})", file=sys.stderr)
            print(self.session.logs(), file=sys.stderr)
        self.session.stop()
