/*
 * Redirects key events in place, before Qt handles them, by exchanging the window they are
 * addressed to. Events for the dialog itself, or for windows the session does not block, pass
 * unchanged.
 */
#include "X11DialogKeys.h"

#include "Dialogs.h"
#include "X11NativeEvents.h"

#include <QDialog>
#include <QWidget>

namespace {

class TBlockedKeysToDialog final : public TX11EventReader
{
public:
    explicit TBlockedKeysToDialog(TDialogSession &Session)
        : TX11EventReader(Session)
        , FSession(Session)
    {
    }

protected:
    void Read(quint8 Type, xcb_generic_event_t *Event) override
    {
        QDialog *const dialog = FSession.Dialog();
        // internalWinId() is 0 until the dialog has a native window, and unlike winId() it does
        // not create one; until then there is nowhere to send the key.
        if ((Type != XCB_KEY_PRESS && Type != XCB_KEY_RELEASE) || !dialog || dialog->internalWinId() == 0)
            return;
        // A release has the layout of a press.
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(Event);
        const auto dialogWindow = xcb_window_t(dialog->internalWinId());
        if (key->event == dialogWindow)
            return;
        const QWidget *const window = X11TopLevel(key->event);
        if (window && FSession.Blocks(window)) {
            key->event = dialogWindow;
            // The child named here belonged to the old target window, not to the dialog.
            key->child = XCB_NONE;
        }
    }

private:
    TDialogSession &FSession;
};

} // namespace

void HandBlockedX11KeysToDialog(TDialogSession &Session)
{
    new TBlockedKeysToDialog(Session);
}
