#pragma once

// Push buttons as the keyboard works them: a focused button is clicked by
// Enter pressed without Shift, Ctrl or Alt, as by Space.

class QAbstractButton;
class QKeyEvent;

// From now on plain Enter (Return or the keypad's Enter) pressed on Button
// clicks it at once; Enter with Shift, Ctrl, Alt or Meta held does nothing
// there, and neither does a press that only repeats a held key, so that the
// Enter that closed a window cannot click the button that opened it. The
// button's window, which would click its default button on an Enter that no
// button takes, ignores repeats of Enter too.
void ClickOnPlainEnter(QAbstractButton *Button);

// Whether a key press only repeats a key that is being held: flagged as an
// auto-repeat by the platform, or a key that went down in this application,
// in whichever of its windows, and has not been released since (a platform
// may deliver a held key as a row of plain presses). A key that has not
// repeated for 1.5 s counts as released where the application could not
// hear it. Meaningful for a press being delivered; the application is
// watched from the first call of this or of ClickOnPlainEnter on.
bool IsKeyRepeat(const QKeyEvent &Press);
