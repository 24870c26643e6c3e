/*
 * Sorts event types into kinds of input by type alone, without looking at the event's contents or
 * its receiver.
 */
#include "InputEvents.h"

TInput InputOf(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TInput::Key;
    // Qt sends ShortcutOverride ahead of the KeyPress for the same keystroke; counted as Key, it
    // would reach TKeyboard as an event of its own.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        return TInput::Shortcut;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return TInput::Other;
    default:
        return TInput::None;
    }
}
