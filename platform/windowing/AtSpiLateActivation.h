#pragma once

// Workaround: a window activated before Qt's AT-SPI bridge is enabled is never
// announced to the screen reader.
// Seen: Orca 43 on Xvfb with openbox (Debian 12), Qt 6.4.2, xcb plugin, Qt's
//   AT-SPI bridge: on a loaded machine about one start in twenty, and every
//   start whose accessibility bus launcher answers only after the window is
//   active: the registry tells Orca of the new program, but no
//   window:activate and no focus of it reach Orca, which takes it for an
//   inactive application and says nothing of it, a blind user hearing
//   silence. Qt's bridge asks the session bus for the accessibility bus's
//   address and is enabled only when the answer is handled; until then it
//   drops every accessibility event, and it watches window activations only
//   from then on (its event filter is installed then), so an activation
//   handled earlier is lost for good.
// Qt bug: none found; the same code stands in Qt 6.4.2's
//   src/gui/accessible/linux (DBusConnection, QSpiAccessibleBridge,
//   QSpiApplicationAdaptor).
// Covered by: tst_lateaccessibility (toldOnceAccessibilityComesOn) and
//   tst_screenreader (startAnnouncedWhenTheBusAnswersLate, which holds the
//   accessibility bus's launcher stopped while the program starts: silent
//   every time without this).
// Drop when: the oldest Qt the program supports tells a newly enabled bridge
//   of the window already active (run tst_screenreader without this).
// See docs/accessibility.md.

// From now on, when a window of the program is activated while the
// platform's accessibility is off, and accessibility comes on while that
// window is still the active one, the window's activation and its focus are
// told again through the accessibility events (as Qt's bridge tells them of
// a window activated once it runs). Needs a running QApplication.
void AnnounceActivationToLateAccessibility();
