#pragma once

// Push buttons as the keyboard works them: a focused button is clicked by
// Enter pressed without Shift, Ctrl or Alt, as by Space.

class QAbstractButton;

// From now on plain Enter (Return or the keypad's Enter) pressed on Button
// clicks it at once; Enter with Shift, Ctrl, Alt or Meta held does nothing
// there, and neither does a press that only repeats a held key, so that the
// Enter that closed a window cannot click the button that opened it. The
// button's window, which would click its default button on an Enter that no
// button takes, ignores repeats of Enter too. A repeat is what the platform
// flags as one (on X11 the program asks the server for detectable
// auto-repeat, see X11Keyboard.h): a table of keys down kept here could not
// hear the releases that reach a window closing under the key.
void ClickOnPlainEnter(QAbstractButton *Button);
