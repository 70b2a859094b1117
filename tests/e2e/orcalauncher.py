#!/usr/bin/python3
"""Starts Debian's Orca as /usr/bin/orca does, with two changes for a test run.

    /usr/bin/python3 orcalauncher.py LOG

LOG gets Orca's full debug log, line-buffered: /usr/bin/orca opens its
--debug-file block-buffered, so what Orca has spoken shows up there seconds
late, or only when it exits. And the run does not look for other Orcas: Orca
looks for them machine-wide (pgrep -x orca for the user), so a run would
refuse to start beside another test's Orca or a user's own.
"""

import runpy
import sys


def main():
    log = sys.argv.pop(1)
    # /usr/bin/orca defines its main() and helpers, and runs main() only as __main__.
    launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
    from orca import debug

    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1)
    main = launcher["main"]
    main.__globals__["otherOrcas"] = lambda: []
    return main()


if __name__ == "__main__":
    sys.exit(main())
