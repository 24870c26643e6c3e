#pragma once

// Workaround: a dialog, or the window it blocks, minimised by the button of
// the frame that Qt draws on Wayland, and no way for a client to take a
// window back from minimised.
// Seen: mutter 43 and Weston 10 on Wayland (no server-side frames), Qt 6.4.2,
//   wayland plugin: Qt's frame (bradient) draws a minimise button on every
//   window whatever its flags; pressed on a dialog, the dialog vanished and
//   the converter, blocked, took no key or click; pressed on the converter,
//   both vanished with no window holding the keyboard.
// Qt bug: none found; xdg-shell has set_minimized and no request to undo it,
//   and Qt reports the window back as not minimised at once, so only the
//   window's own state says so, for that moment.
// Covered by: tst_about (neverLeftBehind "About minimised"), by hand on
//   mutter (docs/desktops/mutter.md).
// Drop when: Qt's Wayland frame leaves out the minimise button on a dialog
//   and on a window a modal dialog blocks, or xdg-shell can unminimise.
// See docs/desktops/wayland.md, docs/desktops/mutter.md.

class TDialogSession;

// While Session's dialog is up, a minimise of the dialog's window or of its
// opener's that the program sees maps the window anew, which the compositor
// takes for a new window and shows in front: the opener first, then the
// dialog over it, with the keyboard. Needs Qt's wayland plugin.
void MapAgainWhenMinimised(TDialogSession &Session);
