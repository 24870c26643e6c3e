/*
 * Finds Qt's X connection, matches X windows to widgets and hands each X event to a reader's Read.
 * A reader made with a plain parent filters at once; one made with a session waits for Began, so
 * it has to exist before the session begins.
 */
#include "X11NativeEvents.h"

#include "Dialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

xcb_connection_t *X11Connection()
{
    // Null before the application object exists and on any platform other than xcb.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QWidget *X11TopLevel(xcb_window_t Window)
{
    if (Window == XCB_NONE)
        return nullptr; // a window not made yet has no X window either
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->internalWinId() == Window)
            return widget;
    return nullptr;
}

TX11EventReader::TX11EventReader(QObject *Parent)
    : QObject(Parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11EventReader::TX11EventReader(TDialogSession &Session)
    : QObject(&Session)
{
    connect(&Session, &TDialogSession::Began, this,
            [this] { QCoreApplication::instance()->installNativeEventFilter(this); });
    connect(&Session, &TDialogSession::Ended, this,
            [this] { QCoreApplication::instance()->removeNativeEventFilter(this); });
}

bool TX11EventReader::nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *)
{
    if (EventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(Message);
    // The top bit marks an event sent by a client: a sent client message arrives as 161 (33 + 128)
    // and is masked back to 33, XCB_CLIENT_MESSAGE.
    Read(event->response_type & 0x7f, event);
    return false;
}
