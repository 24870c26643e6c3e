#pragma once

// Workaround: a window moved to a monitor of another density keeps its size
// in device pixels.
// Seen: openbox 3.6 on Xvfb with two RandR monitors at scale 1 and 2
//   (QT_SCREEN_SCALE_FACTORS), Qt 6.4.2, xcb plugin: the converter dragged to
//   the dense monitor showed a quarter of its content and could not be
//   resized to show the rest; dragged back, it kept the doubled size with its
//   content in a corner. On Wayland (KWin 5.27, sway 1.7, mutter 43) an error
//   box made at one density and placed at another drew only its OK button.
// Qt bug: none found; QXcbWindow keeps the native geometry on a screen
//   change, and Qt applies the fixed size's hints at the old density.
// Covered by: tst_abouthidpi (windowsFollowTheirScreen), tst_dialogs_two_monitors
//   (convertersSizeFollowsTheMonitorsDensity).
// Drop when: a fixed-size window dragged between monitors of two scales keeps
//   its logical size with Qt alone.
// See docs/desktops/x11.md (Two monitors), docs/desktops/kwin.md.

class QWidget;

// From now on Window keeps its size in logical pixels whenever it moves to
// another screen (or its screen changes scale): its window is resized to as
// many device pixels as the new density asks for, its size limits with it.
void KeepSizeOnEveryScreen(QWidget *Window);
