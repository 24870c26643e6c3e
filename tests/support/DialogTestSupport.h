#pragma once

// What another X client does to a window of ours, told to the program as Qt's
// xcb plugin would hand it the server's event, on any platform.

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define CALORIMO_TEST_XCB_EVENTS 1

// The DestroyNotify that XDestroyWindow from another client (xdotool
// windowclose) brings for Window's native window. Sent as if from the server
// (response type with the "sent" bit clear) through the application's
// native event filters; false if no dispatcher takes native events.
inline bool DestroyedByAnotherClient(const QWidget *Window)
{
    QAbstractEventDispatcher *const dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || Window->internalWinId() == 0)
        return false;
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY;
    event.event = xcb_window_t(Window->internalWinId());
    event.window = xcb_window_t(Window->internalWinId());
    qintptr result = 0;
    dispatcher->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
    return true;
}
#endif
