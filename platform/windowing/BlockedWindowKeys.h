#pragma once

// Workaround: the keys that answer a dialog, typed at a window it blocks, are
// dropped by Qt before the program sees them.
// Seen: mutter 43, KWin 5.27 and sway 1.7 on Wayland, Qt 6.4.2, wayland
//   plugin: the compositor hands the keyboard to a dialog some time after it
//   shows, and mutter leaves it with a blocked window the user clicked; Enter
//   typed then was lost and the box stayed up. Also Qt's offscreen plugin.
// Qt bug: none; QGuiApplicationPrivate::processKeyEvent drops a key for a
//   window blocked by a modal one, and asks only the application's shortcuts
//   first.
// Covered by: tst_application (keysBeforeTheBoxHasTheKeyboardAnswerIt),
//   tst_about (keysAtTheConverterAnswerAsAtAbout).
// Drop when: Qt hands a blocked window's keys to the modal window, or the
//   compositors give a new dialog the keyboard before the first key.
// See docs/desktops/wayland.md, docs/desktops/mutter.md, docs/desktops/sway.md.

class TDialogSession;

// While Session's dialog is up without the keyboard, its answer keys typed at
// any window of the program answer it (TDialogSession::Answer), through the
// application's shortcuts, the one way Qt offers to hear them. A held key's
// repeats answer nothing, as at the dialog: the Enter that opened it must
// not close it.
void AnswerKeysAtBlockedWindows(TDialogSession &Session);
