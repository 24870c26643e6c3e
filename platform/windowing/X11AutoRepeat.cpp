#include "X11AutoRepeat.h"

#include "Keyboard.h"

#include <QGuiApplication>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <xcb/xcb.h>
// The XKB header, written for C, names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

struct TFreeReply
{
    void operator()(void *Reply) const { std::free(Reply); }
};

// With detectable auto-repeat the server sends a press for each repeat and no
// release in between, and Qt flags no such press as a repeat. What the server
// says goes to the keyboard, as the connection receives it, which tells the
// repeats from new presses. Qt drops a key event whose window has gone (the
// Enter whose press closed a box is released on the box) or is blocked by a
// modal one: the server's release still tells the keyboard the key is up.
class TServerKeys final : public QObject, public QAbstractNativeEventFilter
{
public:
    TServerKeys(xcb_connection_t *Connection, TKeyboard &Keyboard, QObject *parent)
        : QObject(parent)
        , FConnection(Connection)
        , FKeyboard(&Keyboard)
    {
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t" || !FKeyboard)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN) {
            ReportKeysDown();
            return false;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // A release event has the layout of a press.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (type == XCB_KEY_RELEASE)
            FKeyboard->ServerRelease(key->detail);
        else
            FKeyboard->ServerPress(key->detail, key->time);
        return false;
    }

private:
    // While the keyboard was with another window (a box that has closed since,
    // another application), a key's release went there. When the keyboard
    // comes to a window of ours, the server says which keys are down by now.
    void ReportKeysDown()
    {
        if (!FKeyboard->AnyKeyDown())
            return;
        const std::unique_ptr<xcb_query_keymap_reply_t, TFreeReply> keymap(
            xcb_query_keymap_reply(FConnection, xcb_query_keymap(FConnection), nullptr));
        FKeyboard->ServerKeysDown([&keymap](quint32 Code) {
            return keymap && Code < 256 && (keymap->keys[Code / 8] & (1u << (Code % 8)));
        });
    }

    xcb_connection_t *FConnection;
    QPointer<TKeyboard> FKeyboard;
};

} // namespace

void UseDetectableAutoRepeat(TKeyboard &Keyboard)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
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
        return;
    qGuiApp->installNativeEventFilter(new TServerKeys(connection, Keyboard, qGuiApp));
}
