#pragma once

// The one list of the events that are the user's input, for every filter that
// watches the whole application: the error box keeps them from the other
// windows, the idle caret wakes on them, the keyboard (Keyboard.h) follows
// the keys.

#include <QEvent>

enum class TInput : unsigned char {
    None,     // not input
    Key,      // a key press or release
    Shortcut, // a shortcut's check or the shortcut itself
    Other,    // mouse, wheel, touch, tablet, gesture, context menu, drag and
              // drop, an input method's text
};

TInput InputOf(QEvent::Type Type);
