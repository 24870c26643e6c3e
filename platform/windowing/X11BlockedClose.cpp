/*
 * Watches client messages while a dialog session is up and asks the session to bring its dialog
 * forward when one requests the close of a window it blocks. The two atoms are looked up once, as
 * the reader is made, because the server numbers them at run time. The session owns the reader, so
 * nothing here deletes it.
 */
#include "X11BlockedClose.h"

#include "Dialogs.h"
#include "X11NativeEvents.h"

#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *Connection, const char *Name)
{
    // Waits for the server's reply. The 0 has the server create a name it does not know yet, so
    // XCB_NONE comes back only when the request fails.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

class TCloseBringsDialogBack final : public TX11EventReader
{
public:
    TCloseBringsDialogBack(TDialogSession &Session, xcb_connection_t *Connection)
        : TX11EventReader(Session)
        , FSession(Session)
        , FProtocols(Atom(Connection, "WM_PROTOCOLS"))
        , FDeleteWindow(Atom(Connection, "WM_DELETE_WINDOW"))
    {
    }

protected:
    void Read(quint8 Type, xcb_generic_event_t *Event) override
    {
        if (Type != XCB_CLIENT_MESSAGE || FProtocols == XCB_NONE)
            return;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(Event);
        // WM_PROTOCOLS also carries other requests, such as pings; the first 32-bit item says
        // which one this is.
        if (message->type != FProtocols || message->format != 32
            || message->data.data32[0] != FDeleteWindow)
            return;
        const QWidget *const widget = X11TopLevel(message->window);
        if (widget && FSession.Blocks(widget))
            FSession.ToFrontSoon();
    }

private:
    TDialogSession &FSession;
    const xcb_atom_t FProtocols;
    const xcb_atom_t FDeleteWindow;
};

} // namespace

void BringDialogBackOnX11Close(TDialogSession &Session)
{
    if (xcb_connection_t *connection = X11Connection())
        new TCloseBringsDialogBack(Session, connection);
}
