#pragma once

// The program's dialogs (the About window, the error box) as windows of the
// window that opened them: the window manager or compositor keeps them over
// it, places them with it and, where it minimises anything, minimises them
// with it. Whatever a window system does to a dialog while it is up, the user
// is never left with a window that takes no input and nothing to answer.

class QAbstractButton;
class QDialog;
class QWidget;

// Gives the activation back to Window once a dialog shown over it has gone:
// not every window system does so itself, and without it the window would
// take no keys until clicked. Its focus widget comes back with it, and so
// does the window itself if it was minimised with the dialog; a window that
// is gone or hidden is left alone.
void ActivateAgain(QWidget *Window);

// From now on, each time the program shows Dialog, Dialog is a dialog of
// Opener (of the window active at that moment when Opener is null):
// - transient for it (X11 WM_TRANSIENT_FOR, Wayland's parent toplevel);
// - minimised by the window system while it is up, it comes back at once, in
//   front and active, and the opener with it if that was minimised too; on
//   Wayland, where no client can take a window back from minimised, a
//   minimise that the program sees (the button of the frame Qt draws there)
//   maps the dialog anew (a maximise is undone as for every window of fixed
//   size, ScreenDensity.h);
// - while it is up, activating another window of the program brings it to
//   the front and gives it the keyboard;
// - on X11, keys that the server hands to another window of the program
//   while the dialog is the modal window in front (before the dialog has the
//   keyboard, or while a window manager restores windows) go to the dialog;
// - elsewhere, where Qt drops such keys unseen (Wayland), Enter, Space and
//   Escape typed at a window it blocks answer it: Enter and Space press its
//   focused button, Escape clicks EndButton;
// - when another client destroys its window, EndButton is clicked, so that
//   the dialog ends as the user would have ended it;
// - when it is hidden, the opener is activated again.
// The arrangement lives as long as Dialog.
void MakeDialogOf(QDialog *Dialog, QWidget *Opener, QAbstractButton *EndButton);
