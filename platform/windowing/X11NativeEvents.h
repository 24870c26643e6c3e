#pragma once

// Not a workaround: what the X11 workarounds of this folder (X11*.h) share to
// read the X server's events on Qt's own xcb connection, where Qt's native
// event filters are handed them as "xcb_generic_event_t" before Qt handles
// them. What each reading works around, where it was seen, the Qt bug, its
// test and when it can go are said in the head of its own file; this one only
// reads the events and finds the windows they are for.
// Serves: X11AutoRepeat, X11BlockedClose, X11DialogKeys, X11Framing,
//   X11WindowDestroyed (the desktop tests and tst_dialogs cover it through
//   them). Goes with the last of them.
// See docs/desktops/x11.md.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QtGlobal>

#include <xcb/xcb.h>

class QWidget;
class TDialogSession;

// Qt's own connection to the X server; null unless the program runs on Qt's
// xcb plugin.
xcb_connection_t *X11Connection();

// The window of the program (a top-level widget) whose X window is Window;
// null if none is.
QWidget *X11TopLevel(xcb_window_t Window);

// Reads the X server's events as Qt's connection receives them, each before
// Qt handles it. Qt handles every event afterwards as it stands then: a
// reader may watch an event or rewrite it, never swallow it.
class TX11EventReader : public QObject, public QAbstractNativeEventFilter
{
public:
    // Reads from now on, as long as it lives (Parent owns it).
    explicit TX11EventReader(QObject *Parent);
    // Reads while Session's dialog is up, from the session's Began to its
    // Ended (Session owns it).
    explicit TX11EventReader(TDialogSession &Session);

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *Result) final;

protected:
    // An event of the X server. Type: its type without the flag of an event
    // sent by another client (XCB_KEY_PRESS, XCB_CLIENT_MESSAGE, ...).
    virtual void Read(quint8 Type, xcb_generic_event_t *Event) = 0;
};
