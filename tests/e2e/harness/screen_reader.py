# Runs Debian's screen reader, orca, with its debug log as the record of what it says: every
# utterance is a "SPEECH OUTPUT: '...'" line there, with or without a voice. Three changes to how
# Debian's orca launcher starts it, none to what it says:
# - the log is written line by line, so that a test reads each utterance as it is made (orca
#   opens it block-buffered);
# - no other orca of the same user is looked for: orca looks across the whole machine, not its own
#   desktop, and would refuse to start beside another test's;
# - no speech server is started: the speech dispatcher it would spawn outlives the test, and a
#   voice adds nothing to the log.
# Usage: screen_reader.py LOG PREFERENCES_FOLDER
import builtins
import runpy
import shutil
import sys

log, preferences = sys.argv[1], sys.argv[2]

_open = builtins.open


def _open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return _open(file, mode, 1)
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_line_buffered

from orca import speech  # noqa: E402

speech.init = lambda: None

sys.argv = ["orca", "--user-prefs", preferences, "--debug", "--debug-file", log]
launcher = runpy.run_path(shutil.which("orca"), run_name="orca_launcher")
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
