#include "X11Keyboard.h"

#include <QGuiApplication>

#if defined(CALORIMO_X11_KEYBOARD) && QT_CONFIG(xcb)
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QSet>

#include <xcb/xcb.h>
// The XKB header, written for C, names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

// With detectable auto-repeat the server sends a press for each repeat and no
// release in between; Qt flags such a press as a repeat only when it has seen
// a release just before. This filter stands in for that: a press of a key that
// is down already is a repeat, and goes on to the window flagged so.
class TRepeatFlags final : public QObject
{
public:
    explicit TRepeatFlags(QObject *parent)
        : QObject(parent)
    {
        // A key released while another application has the keyboard is
        // never seen here: forget what is down when the activation leaves,
        // so that its next press counts as a press.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState State) {
                    if (State != Qt::ApplicationActive)
                        FDown.clear();
                });
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The keys from the window system, where they first reach a window;
        // the widgets get them from there.
        if ((Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)
            || !Event->spontaneous() || !Watched->isWindowType())
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        const quint32 code = key->nativeScanCode();
        if (code == 0)
            return false;
        if (Event->type() == QEvent::KeyRelease) {
            FDown.remove(code);
            return false;
        }
        if (key->isAutoRepeat())
            return false;
        if (!FDown.contains(code)) {
            FDown.insert(code);
            return false;
        }
        QKeyEvent repeat(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                         key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true,
                         key->count(), key->device());
        repeat.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(Watched, &repeat);
        key->setAccepted(repeat.isAccepted());
        return true;
    }

private:
    // The X key codes pressed and not released yet.
    QSet<quint32> FDown;
};

struct TFreeReply
{
    void operator()(void *Reply) const { std::free(Reply); }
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
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, TFreeReply> reply(
        xcb_xkb_per_client_flags_reply(connection, cookie, nullptr));
    if (!reply || !(reply->value & detectable))
        return false;
    qGuiApp->installEventFilter(new TRepeatFlags(qGuiApp));
    return true;
}

#else

bool UseDetectableAutoRepeat()
{
    return false;
}

#endif
