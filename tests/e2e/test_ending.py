"""Ending the program: closing the main window in every state, the termination signals, and a log-off."""

import os
import signal
import subprocess

import harness

# Closing must end the process at once; this bound only keeps a hang from stalling the run.
PROMPT_EXIT = 5.0


def session_manager_path():
    """The built session manager: named by CTest, else beside the program's build."""
    named = os.environ.get("KORVALIN_SESSION_MANAGER")
    if named:
        return named
    program = os.environ.get("KORVALIN_PROGRAM", "")
    return os.path.join(os.path.dirname(os.path.dirname(program)), "tests", "e2e", "sessionmanager")


class Ending(harness.SessionTestCase):
    def assert_ends_cleanly(self, program, how):
        status = program.wait_exit(PROMPT_EXIT)
        self.assertEqual(status, 0, f"the program ended with status {status} after {how}")
        harness.wait_until(lambda: not program.windows(), harness.ACTION_TIMEOUT,
                           f"the program's windows to go after {how}")

    def test_closing_the_main_window(self):
        session = self.session

        # A notice open: the task bar's Close, or the close button of the main window behind it.
        program = session.launch()
        program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        program.main_window().close_via_wm()
        self.assert_ends_cleanly(program, "the task bar's Close while a notice is open")
        program = session.launch()
        program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
        session.click(*program.main_window().close_button())
        self.assert_ends_cleanly(program, "the main window's close button while a notice is open")

        # Dealt: the title bar's close button.
        program = session.launch()
        program.play_first_trick()
        session.click(*program.main_window().close_button())
        self.assert_ends_cleanly(program, "the close button of the dealt window")

        # Revealed: Alt+F4 once the reveal notice is closed.
        program = session.launch()
        program.play_first_trick()
        session.key("Return")
        program.wait_notice().close("enter")
        program.wait_focus(program.guess_button(), "the focus after the reveal")
        session.key("alt+F4")
        self.assert_ends_cleanly(program, "Alt+F4 on the revealed window")

    def test_closing_with_a_notice_open_shows_no_further_notice(self):
        # The program, and a stand-in main window whose handler shows three notices
        # in a row and says when it has returned from them.
        stand_in = os.environ.get("KORVALIN_E2E_STAND_IN")
        programs = [("the program", None, ())]
        if stand_in:
            programs.append(("the stand-in", stand_in, ("--child", "box")))
        for name, path, args in programs:
            for how in ("the task bar's Close", "SIGTERM"):
                with self.subTest(program=name, how=how):
                    program = self.session.launch(path, args)
                    program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
                    watcher = self.session.watch_top_levels()
                    self.addCleanup(watcher.close)
                    if how == "SIGTERM":
                        program.send_signal(signal.SIGTERM)
                    else:
                        program.main_window().close_via_wm()
                    self.assert_ends_cleanly(program, how)
                    self.assertEqual(watcher.new_windows(), [],
                                     f"{name} made windows between {how} and its end")
                    if path:
                        self.assertIn("handler-done\nended\n", program.output(),
                                      "the handler did not run to its end")

    def test_termination_signals(self):
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for state in ("a notice open", "the table dealt"):
                with self.subTest(signal=signum.name, state=state):
                    program = self.session.launch()
                    if state == "the table dealt":
                        program.play_first_trick()
                    else:
                        program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
                    program.send_signal(signum)
                    self.assert_ends_cleanly(program, f"{signum.name} with {state}")

    def test_log_off(self):
        """The desktop's session manager asks for a log-off: the program agrees at once and ends."""
        for state in ("a notice open", "the table dealt"):
            with self.subTest(state=state):
                manager = subprocess.Popen([session_manager_path()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           text=True, preexec_fn=harness.die_with_parent)
                self.addCleanup(manager.kill)
                address = manager.stdout.readline().strip()
                self.assertTrue(address.startswith("SESSION_MANAGER="), address)
                self.session.env["SESSION_MANAGER"] = address.split("=", 1)[1]
                program = self.session.launch()
                self.assertEqual(manager.stdout.readline().strip(), "registered")
                if state == "the table dealt":
                    program.play_first_trick()
                else:
                    program.wait_notice(timeout=harness.STARTUP_TIMEOUT)
                manager.stdin.write("logoff\n")
                manager.stdin.flush()
                self.assert_ends_cleanly(program, f"a log-off with {state}")
                steps = [line.strip() for line in manager.stdout]
                manager.wait(harness.ACTION_TIMEOUT)
                # Saved and agreed, without asking the user anything or cancelling.
                self.assertEqual(steps, ["save-yourself-done 1", "closed"], f"the log-off with {state}")
