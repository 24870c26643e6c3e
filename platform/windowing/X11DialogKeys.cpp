#include "X11DialogKeys.h"

#include "Dialogs.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

class TBlockedKeysToDialog final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TBlockedKeysToDialog(TDialogSession &Session)
        : QObject(&Session)
        , FSession(Session)
    {
        connect(&Session, &TDialogSession::Began, this, [this] { qApp->installNativeEventFilter(this); });
        connect(&Session, &TDialogSession::Ended, this, [this] { qApp->removeNativeEventFilter(this); });
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        const quint8 type = event->response_type & 0x7f;
        QDialog *const dialog = FSession.Dialog();
        if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) || !dialog || dialog->internalWinId() == 0)
            return false;
        // A release has the layout of a press.
        auto *key = static_cast<xcb_key_press_event_t *>(Message);
        const auto dialogWindow = xcb_window_t(dialog->internalWinId());
        if (key->event != dialogWindow && Blocked(key->event)) {
            key->event = dialogWindow;
            key->child = XCB_NONE;
        }
        return false;
    }

private:
    bool Blocked(xcb_window_t Window) const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == Window)
                return FSession.Blocks(widget);
        return false;
    }

    TDialogSession &FSession;
};

} // namespace

void HandBlockedX11KeysToDialog(TDialogSession &Session)
{
    new TBlockedKeysToDialog(Session);
}
