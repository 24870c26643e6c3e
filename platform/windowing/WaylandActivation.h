#pragma once

// Workaround: the window a dialog was opened over is not activated again
// when the dialog closes.
// Seen: KWin 5.27 on Wayland, Qt 6.4.2, wayland plugin: with the converter
//   minimised by KWin's frame while About was up (unseen by the program)
//   and About brought back by Alt+Tab, Return closed About and the converter
//   stayed minimised, no window with the keyboard: Qt asked the compositor
//   for no activation at all.
// Qt bug: none found; QWaylandXdgSurface::requestActivate (Qt 6.4) asks for
//   an activation token only through the window that has the keyboard, and
//   once the dialog has gone none has.
// Covered by: tst_dialogsession (a box's session says it ends before the box
//   hides, by every way the box is answered), by hand on KWin
//   (docs/desktops/kwin.md).
// Drop when: Qt's Wayland plugin asks for a window's activation with no
//   window of the program holding the keyboard (later Qt versions ask
//   through the window itself).
// See docs/desktops/kwin.md.

class TDialogSession;

// When Session's dialog is about to end (still holding the keyboard), its
// opener is asked for the activation, with the key or click that ends the
// dialog; the session asks again once the dialog has gone. Needs Qt's
// wayland plugin.
void ActivateOpenerBeforeTheEnd(TDialogSession &Session);
