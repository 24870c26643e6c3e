#include "X11AutoRepeat.h"

#include "Keyboard.h"
#include "X11NativeEvents.h"

#include <QGuiApplication>
#include <QPointer>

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
class TServerKeys final : public TX11EventReader
{
public:
    TServerKeys(xcb_connection_t *Connection, TKeyboard &Keyboard, QObject *Parent)
        : TX11EventReader(Parent)
        , FConnection(Connection)
        , FKeyboard(&Keyboard)
    {
    }

protected:
    void Read(quint8 Type, xcb_generic_event_t *Event) override
    {
        if (!FKeyboard)
            return;
        if (Type == XCB_FOCUS_IN) {
            ReportKeysDown();
            return;
        }
        if (Type != XCB_KEY_PRESS && Type != XCB_KEY_RELEASE)
            return;
        // A release event has the layout of a press.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(Event);
        if (Type == XCB_KEY_RELEASE)
            FKeyboard->ServerRelease(key->detail);
        else
            FKeyboard->ServerPress(key->detail, key->time);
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
    xcb_connection_t *const connection = X11Connection();
    if (!connection)
        return;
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
    new TServerKeys(connection, Keyboard, qGuiApp);
}
