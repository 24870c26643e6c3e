#pragma once

// Workaround: a window of the program destroyed by another X client.
// Seen: openbox 3.6, fluxbox 1.3.5 and no window manager on Xvfb, Qt 6.4.2,
//   xcb plugin, with xdotool windowclose: a dialog's modal run waited for a
//   window that no longer existed; the converter's left the process running
//   for good with no window (with About up: About stayed, and after its OK
//   the same windowless process remained).
// Qt bug: none found; Qt's xcb plugin says nothing of a DestroyNotify for a
//   window it did not destroy itself.
// Covered by: tst_dialogs and tst_dialogs_no_window_manager
//   (dialogDestroyedByAnotherClient, converterDestroyedByAnotherClient: the
//   About window and the error box).
// Drop when: Qt's xcb plugin turns another client's destruction of a window
//   into a close of it.
// See docs/desktops/x11.md.

#include <functional>

class QWidget;

// From now on, when another client destroys Window's X window while Window
// is shown, Gone runs (once the event being read is handled): the window ends
// as if the user had closed it. Needs a running QGuiApplication on Qt's xcb
// plugin.
void WhenX11WindowDestroyed(QWidget *Window, std::function<void()> Gone);
