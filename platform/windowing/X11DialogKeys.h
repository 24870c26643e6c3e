#pragma once

// Workaround: keys typed at a dialog before the X server has handed it the
// keyboard go to the window it blocks, where Qt drops them.
// Seen: openbox 3.6 on Xvfb, Qt 6.4.2, xcb plugin: the server hands the
//   keyboard to a dialog some time after it shows (openbox first maps and
//   frames it), and back to the converter for a moment while openbox
//   restores both from minimised; an Enter typed then was lost. Also fluxbox
//   1.3.5, no window manager, KWin 5.27's Xwayland.
// Qt bug: none; QGuiApplicationPrivate::processKeyEvent drops a key for a
//   window blocked by a modal one.
// Covered by: tst_desktop (keysQueuedWhileBusyOpenOneErrorBox,
//   enterHeldOnTheAboutButtonOpensItOnce), tst_dialogs
//   (dialogMinimisedComesBack).
// Drop when: Qt hands a blocked window's keys to the modal window.
// See docs/desktops/x11.md (Dialogs and the window they block),
//   docs/desktops/kwin.md.

class TDialogSession;

// While Session's dialog is up, the key presses and releases that the X
// server sends to a window it blocks go to the dialog instead, as the X
// events themselves on Qt's own connection: the dialog's own key handling
// answers them, repeats told as the keyboard tells them. Needs a running
// QGuiApplication on Qt's xcb plugin.
void HandBlockedX11KeysToDialog(TDialogSession &Session);
