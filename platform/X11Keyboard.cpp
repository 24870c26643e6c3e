#include "X11Keyboard.h"

#include <QGuiApplication>

#if defined(CALORIMO_X11_KEYBOARD) && QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QList>
#include <QSet>

#include <xcb/xcb.h>
// The XKB header, written for C, names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct TFreeReply
{
    void operator()(void *Reply) const { std::free(Reply); }
};

// With detectable auto-repeat the server sends a press for each repeat and no
// release in between; Qt flags such a press as a repeat only when it has seen
// a release just before. This filter stands in for that: a press of a key that
// is down already is a repeat, and goes on to the window flagged so.
//
// Which keys are down is read from the X events themselves, as the connection
// receives them: Qt drops a key event whose window has gone (the Enter whose
// press closed a box is released on the box) or is blocked by a modal one, and
// a key whose release went missing so would swallow its next press.
class TRepeatFlags final : public QObject, public QAbstractNativeEventFilter
{
public:
    TRepeatFlags(xcb_connection_t *Connection, QObject *parent)
        : QObject(parent)
        , FConnection(Connection)
    {
        // A key released while another application has the keyboard is
        // never seen here: forget what is down when the activation leaves,
        // so that its next press counts as a press.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState State) {
                    if (State != Qt::ApplicationActive) {
                        FDown.clear();
                        FRepeats.clear();
                    }
                });
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN) {
            ForgetKeysUp();
            return false;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // A release event has the layout of a press.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (type == XCB_KEY_RELEASE)
            FDown.remove(key->detail);
        else if (FDown.contains(key->detail))
            FRepeats.append({key->detail, key->time});
        else
            FDown.insert(key->detail);
        // Presses that never reached a window are forgotten in the end.
        while (FRepeats.size() > 64)
            FRepeats.removeFirst();
        return false;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The keys from the window system, where they first reach a window;
        // the widgets get them from there.
        if (Event->type() != QEvent::KeyPress || !Event->spontaneous() || !Watched->isWindowType())
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->isAutoRepeat())
            return false;
        // The same press as the X event: its key code and its time. Presses
        // noted before it were dropped on the way.
        const auto repeat = std::find_if(FRepeats.cbegin(), FRepeats.cend(), [key](const TPress &Press) {
            return Press.Code == key->nativeScanCode() && Press.Time == key->timestamp();
        });
        if (repeat == FRepeats.cend())
            return false;
        FRepeats.erase(FRepeats.cbegin(), repeat + 1);
        QKeyEvent flagged(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                          key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true,
                          key->count(), key->device());
        flagged.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(Watched, &flagged);
        key->setAccepted(flagged.isAccepted());
        return true;
    }

private:
    // While the keyboard was with another window (a box that has closed since,
    // another application), a key's release went there. When the keyboard
    // comes to a window of ours, the keys that are up by now are forgotten;
    // a key still held, the Enter whose press opened a window, stays down.
    void ForgetKeysUp()
    {
        if (FDown.isEmpty())
            return;
        const std::unique_ptr<xcb_query_keymap_reply_t, TFreeReply> keymap(
            xcb_query_keymap_reply(FConnection, xcb_query_keymap(FConnection), nullptr));
        if (!keymap) {
            FDown.clear();
            return;
        }
        for (auto it = FDown.begin(); it != FDown.end();) {
            const quint32 code = *it;
            if (code < 256 && (keymap->keys[code / 8] & (1u << (code % 8))))
                ++it;
            else
                it = FDown.erase(it);
        }
    }

    struct TPress
    {
        quint32 Code;
        quint64 Time;
    };
    xcb_connection_t *FConnection;
    // The X key codes pressed and not released yet.
    QSet<quint32> FDown;
    // The repeated presses read from the connection and not delivered yet.
    QList<TPress> FRepeats;
};

} // namespace

bool UseDetectableAutoRepeat()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The flag is per client: Qt has already started XKB on this connection
    // for its key maps. A server without XKB answers with an error, and the
    // reply is empty.
    constexpr uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const xcb_xkb_per_client_flags_cookie_t cookie = xcb_xkb_per_client_flags(
        connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0);
    xcb_generic_error_t *error = nullptr;
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, TFreeReply> reply(
        xcb_xkb_per_client_flags_reply(connection, cookie, &error));
    std::free(error);
    if (!reply || !(reply->value & detectable))
        return false;
    auto *flags = new TRepeatFlags(connection, qGuiApp);
    qGuiApp->installNativeEventFilter(flags);
    qGuiApp->installEventFilter(flags);
    return true;
}

#else

bool UseDetectableAutoRepeat()
{
    return false;
}

#endif
