#pragma once

// Workaround: a dialog made on another screen than its opener's, at the
// wrong density.
// Seen: openbox 3.6 on Xvfb with RandR monitors at scale 1 and 2, Qt 6.4.2,
//   xcb plugin: the About window opened over the converter on the dense
//   monitor flipped between the two densities while openbox framed it and
//   could stay sized for the plain one; KWin 5.27 on Wayland with two outputs,
//   wayland plugin: the error box opened over the converter on the scale-2
//   output was made at scale 1 and drew only its OK button.
// Qt bug: none found; Qt makes a window on the screen its position lies on
//   (the origin's until it is placed), even for a dialog with a parent, whose
//   screen() reports the parent's until it has a window of its own.
// Covered by: tst_abouthidpi (dialogsAreMadeOnTheirOpenersScreen),
//   tst_dialogs_two_monitors (convertersSizeFollowsTheMonitorsDensity).
// Drop when: a dialog with a parent on a second monitor of another scale is
//   made there, at that density, by Qt alone.
// See docs/desktops/x11.md (Two monitors), docs/desktops/kwin.md.

class QWidget;

// Dialog's window made now, on Opener's screen and within it, where it would
// otherwise be made on another; and at each showing set to that screen
// before it is placed. Made there, it is on its screen from the start and
// only moves within it.
void MakeOnOpenersScreen(QWidget *Dialog, QWidget *Opener);
