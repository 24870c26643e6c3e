#include "WaylandActivationOnceMapped.h"

#include "Dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace {

// Listens to the dialog's window from its showing until the compositor
// shows it.
class TActivatedOnceMapped final : public QObject
{
public:
    explicit TActivatedOnceMapped(TDialogSession &Session)
        : QObject(&Session)
        , FSession(Session)
    {
        connect(&Session, &TDialogSession::Began, this, &TActivatedOnceMapped::Listen);
        connect(&Session, &TDialogSession::Ended, this, &TActivatedOnceMapped::StopListening);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != FWindow || !FWindow->isExposed())
            return false;
        // Exposed when the compositor has configured the window, which is
        // before it has mapped it: the first update asked for then comes
        // with the compositor's frame callback for the window's first
        // frame, once it shows the window.
        if (Event->type() == QEvent::Expose) {
            FWindow->requestUpdate();
        } else if (Event->type() == QEvent::UpdateRequest) {
            StopListening();
            // Once the update is handled, as the session's last request.
            FSession.ToFrontSoon();
        }
        return false;
    }

private:
    void Listen()
    {
        StopListening();
        QDialog *const dialog = FSession.Dialog();
        FWindow = dialog ? dialog->windowHandle() : nullptr;
        if (FWindow)
            FWindow->installEventFilter(this);
    }

    void StopListening()
    {
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = nullptr;
    }

    TDialogSession &FSession;
    QPointer<QWindow> FWindow;
};

} // namespace

void ActivateDialogOnceMapped(TDialogSession &Session)
{
    new TActivatedOnceMapped(Session);
}
