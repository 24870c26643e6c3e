#!/usr/bin/python3
# Starts the Orca screen reader's module for tools/with-screen-reader, in
# place of /usr/bin/orca, which refuses to start while any process of the same
# user is named orca and, with --replace, kills them all: on a machine that
# others share, their screen readers are none of ours. This one keeps the
# interpreter's name, so it stops nobody else's Orca either.
#   tools/orca-launcher.py PREFERENCES-FOLDER LOG
# Orca's settings are read from and written to PREFERENCES-FOLDER (its
# defaults on the first start). LOG receives Orca's debug output, written line
# by line as it comes (Orca's own opens the file block-buffered, so that what
# it has said turns up only kilobytes later); its lines "SPEECH OUTPUT: '...'"
# are what Orca said. Ends when Orca does (SIGTERM ends it).
import os
import sys

if len(sys.argv) != 3:
    sys.exit("usage: tools/orca-launcher.py PREFERENCES-FOLDER LOG")
preferences, log = sys.argv[1], sys.argv[2]

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk  # noqa: E402

from orca import debug  # noqa: E402

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

# Orca's launcher checks the same: without a display, GTK cannot start.
if Gdk.Display.get_default() is None:
    sys.exit("tools/orca-launcher.py: no display (DISPLAY=%s)" % os.environ.get("DISPLAY", ""))

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
if not manager:
    sys.exit("tools/orca-launcher.py: Orca's settings manager did not start")
manager.activate(preferences, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
