#pragma once

// Push buttons as the keyboard works them: a focused button is clicked by
// Enter pressed without Shift, Ctrl or Alt, as by Space.

class QAbstractButton;
class TKeyboard;

// From now on plain Enter (Return or the keypad's Enter) pressed on Button
// clicks it at once; Enter with Shift, Ctrl, Alt or Meta held does nothing
// there, and neither does a press that only repeats a held key, so that the
// Enter that closed a window cannot click the button that opened it. The
// button's window, which would click its default button on an Enter that no
// button takes, ignores repeats of Enter too. Keyboard tells the repeats
// (Keyboard.h); it must outlive the button.
void ClickOnPlainEnter(QAbstractButton *Button, const TKeyboard &Keyboard);
