#pragma once

// Workaround: the close of a window that a dialog blocks is dropped unseen
// on X11, and the dialog may be out of sight.
// Seen: openbox 3.6 on Xvfb, Qt 6.4.2, xcb plugin: the window manager's
//   close request for the converter (WM_DELETE_WINDOW, from its frame's
//   close button or a task bar's) while About was up did nothing at all,
//   where Wayland compositors' close requests reach the program (Qt passes
//   them on) and bring the dialog to the front.
// Qt bug: none; QGuiApplicationPrivate::processCloseEvent drops a close
//   event for a window blocked by a modal one before the program sees it.
// Covered by: tst_dialogs (closeOfTheConverterBringsTheDialogBack).
// Drop when: Qt delivers a blocked window's close event (which the session
//   refuses, Dialogs.h) on X11 as it does on Wayland.
// See docs/desktops/x11.md.

class TDialogSession;

// While Session's dialog is up, the window manager's request to close a
// window it blocks (WM_DELETE_WINDOW) brings the dialog to the front with
// the keyboard, read on Qt's own connection. Needs a running
// QGuiApplication on Qt's xcb plugin.
void BringDialogBackOnX11Close(TDialogSession &Session);
