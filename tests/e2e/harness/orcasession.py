"""Debian's Orca screen reader, speaking, in a harness Session.

Orca.start() runs a private speech-dispatcher (espeak-ng, its audio written
through ALSA into a file with a null slave, so no sound device is needed) and
Orca on the session's display and buses, with its debug log line-buffered
(orcalauncher.py). Everything it says is in that log as a timestamped
"SPEECH OUTPUT" line; Orca.spoken() returns them, wait_spoken() waits for one.

Failing to start is an error, not a skip: script/bootstrap installs Orca and
speech-dispatcher, so a machine without them is not set up for the tests.
"""

import datetime
import os
import re
import shutil
import time

import harness
from harness import WaitTimeout, wait_until

PACKAGES = "orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng"
SPEECHD_MODULES = "/etc/speech-dispatcher/modules"
# How long Orca may take to start, announce itself and have that spoken.
START_TIMEOUT = 30.0

# "HH:MM:SS.ffffff - SPEECH OUTPUT: 'text'" and Orca's voice after the closing quote.
_SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?(\[?\{.*\}\]?)$", re.S)
_TIMESTAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")


class Utterance:
    """One thing Orca said: its text and when (wall clock, seconds since the epoch)."""

    def __init__(self, when, text):
        self.when, self.text = when, text

    def __repr__(self):
        return f"{datetime.datetime.fromtimestamp(self.when):%H:%M:%S.%f}"[:-3] + f" {self.text!r}"

    def words(self):
        """The text without the full stop Orca adds after a last letter or digit, for a pause."""
        return self.text[:-1] if self.text.endswith(".") and self.text[-2:-1].isalnum() else self.text


class Orca:
    def __init__(self, session):
        self.session = session
        self.dir = os.path.join(session.tmp, "orca")
        self.log = os.path.join(self.dir, "orca-debug.log")
        self.audio = os.path.join(self.dir, "speech.raw")
        self.socket = os.path.join(self.dir, "speechd.sock")
        self.proc = None

    def start(self):
        missing = [p for p in ("orca", "speech-dispatcher") if not shutil.which(p)]
        if missing or not os.path.exists(os.path.join(SPEECHD_MODULES, "espeak-ng.conf")):
            raise RuntimeError(f"Orca or its speech is not installed ({PACKAGES}): run script/bootstrap")
        os.mkdir(self.dir)
        env = self._speech_config()
        speechd = self.session.spawn("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", os.path.join(self.dir, "speechd"),
            "--communication-method", "unix_socket", "--socket-path", self.socket], env)
        self._wait("speech-dispatcher to listen on its socket",
                   lambda: os.path.exists(self.socket) or speechd.poll() is not None)
        if speechd.poll() is not None:
            raise RuntimeError(f"speech-dispatcher ended with status {speechd.returncode}:\n{self._logs()}")

        self.proc = self.session.spawn("orca", ["/usr/bin/python3", os.path.join(harness.HERE, "orcalauncher.py"), self.log],
                                       env)
        # Orca says so once it runs; the words reach the audio file only if speech works.
        self._wait("Orca to say that the screen reader is on",
                   lambda: any("Screen reader on" in u.text for u in self.spoken()) or self.proc.poll() is not None)
        if self.proc.poll() is not None:
            raise RuntimeError(f"Orca ended with status {self.proc.returncode}:\n{self._logs()}")
        self._wait("speech-dispatcher to write speech audio", lambda: self._audio_bytes() > 0)

    def _speech_config(self):
        """A speech-dispatcher configuration of this session's own; returns the environment for it and Orca."""
        conf = os.path.join(self.dir, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        shutil.copy(os.path.join(SPEECHD_MODULES, "espeak-ng.conf"), os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            # Debian's own settings for what is said, with a fixed module and audio through ALSA.
            f.write(f'LogLevel 3\nLogDir "{self.dir}"\nAudioOutputMethod "alsa"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                    'SymbolsPreproc "char"\n')
            for dic in ("gender-neutral", "font-variants", "symbols", "emojis", "orca", "orca-chars"):
                f.write(f'SymbolsPreprocFile "{dic}.dic"\n')
        # Without a sound device the default (Pulse) output fails and Orca then hangs on its
        # second utterance; ALSA into a file, with a null device behind it, needs none.
        with open(os.path.join(self.session.env["HOME"], ".asoundrc"), "w") as f:
            f.write(f'pcm.!default {{\n  type file\n  slave.pcm "null"\n  file "{self.audio}"\n  format "raw"\n}}\n')
        return dict(self.session.env, SPEECHD_ADDRESS=f"unix_socket:{self.socket}")

    def _wait(self, what, condition):
        try:
            wait_until(condition, START_TIMEOUT, what, interval=0.1)
        except WaitTimeout as e:
            raise WaitTimeout(f"{e}\n{self._logs()}") from None

    def _audio_bytes(self):
        return os.path.getsize(self.audio) if os.path.exists(self.audio) else 0

    def _logs(self):
        out = [self.session.logs()]
        for name in sorted(os.listdir(self.dir)) if os.path.isdir(self.dir) else []:
            if name.endswith(".log") and name != os.path.basename(self.log):
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    out.append(f"--- {name}\n{f.read()[-3000:]}")
        if os.path.exists(self.log):
            with open(self.log, errors="replace") as f:
                out.append(f"--- the end of Orca's debug log\n{''.join(f.readlines()[-40:])}")
        return "\n".join(out)

    # -- what Orca said

    def log_entries(self):
        """Orca's debug log as entries: a timestamped line with the indented lines that continue it."""
        if not os.path.exists(self.log):
            return []
        # newline="": a carriage return Orca was asked to speak stays one, not a line end.
        with open(self.log, encoding="utf-8", errors="replace", newline="") as f:
            lines = f.read().split("\n")
        entries = []
        for line in lines[:-1]:  # the last one may be half written
            if _TIMESTAMP.match(line) or not entries:
                entries.append(line)
            else:
                entries[-1] += "\n" + line
        return entries

    def spoken(self):
        """Everything Orca has said so far, in order."""
        today = datetime.date.today()
        out = []
        for entry in self.log_entries():
            m = _SPEECH.match(entry)
            if not m:
                continue
            h, mi, s, text = int(m.group(1)), int(m.group(2)), float(m.group(3)), m.group(4)
            when = datetime.datetime.combine(today, datetime.time(h, mi)).timestamp() + s
            if when > time.time() + 3600:  # said before midnight, read after it
                when -= 86400
            out.append(Utterance(when, text.replace("\n" + " " * 18, "\n")))
        return out

    def wait_spoken(self, condition, what, after=0, timeout=harness.ACTION_TIMEOUT):
        """Waits until an utterance from index `after` on meets condition(text); returns (index, Utterance)."""
        def find():
            said = self.spoken()
            for i in range(after, len(said)):
                if condition(said[i].words()):
                    return i, said[i]
            return None
        try:
            return wait_until(find, timeout, f"Orca to say {what}", interval=0.02)
        except WaitTimeout as e:
            heard = [u.text for u in self.spoken()[after:]]
            raise WaitTimeout(f"{e}; it said {heard}") from None

    def count(self, text, after_line=0):
        """How many of Orca's log entries from entry `after_line` on contain text."""
        return sum(1 for entry in self.log_entries()[after_line:] if text in entry)
