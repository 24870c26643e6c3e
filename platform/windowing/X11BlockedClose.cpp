#include "X11BlockedClose.h"

#include "Dialogs.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *Connection, const char *Name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

class TCloseBringsDialogBack final : public QObject, public QAbstractNativeEventFilter
{
public:
    TCloseBringsDialogBack(TDialogSession &Session, xcb_connection_t *Connection)
        : QObject(&Session)
        , FSession(Session)
        , FProtocols(Atom(Connection, "WM_PROTOCOLS"))
        , FDeleteWindow(Atom(Connection, "WM_DELETE_WINDOW"))
    {
        connect(&Session, &TDialogSession::Began, this, [this] { qApp->installNativeEventFilter(this); });
        connect(&Session, &TDialogSession::Ended, this, [this] { qApp->removeNativeEventFilter(this); });
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || FProtocols == XCB_NONE)
            return false;
        const auto *message = static_cast<const xcb_client_message_event_t *>(Message);
        if (message->type != FProtocols || message->format != 32
            || message->data.data32[0] != FDeleteWindow)
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == message->window && FSession.Blocks(widget))
                FSession.ToFrontSoon();
        return false;
    }

private:
    TDialogSession &FSession;
    const xcb_atom_t FProtocols;
    const xcb_atom_t FDeleteWindow;
};

} // namespace

void BringDialogBackOnX11Close(TDialogSession &Session)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        new TCloseBringsDialogBack(Session, x11->connection());
}
