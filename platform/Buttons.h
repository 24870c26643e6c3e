#pragma once

// Push buttons as the keyboard works them: a focused button is clicked by
// Enter pressed without Shift, Ctrl or Alt, as by Space.

class QAbstractButton;

// From now on plain Enter (Return or the keypad's Enter) pressed on Button
// clicks it at once; Enter with Shift, Ctrl, Alt or Meta held does nothing
// there, and neither does a press that only repeats a held key, so that the
// Enter that closed a window cannot click the button that opened it.
void ClickOnPlainEnter(QAbstractButton *Button);
