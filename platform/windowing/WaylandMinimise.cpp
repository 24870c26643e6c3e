/*
 * Turns a minimise of the dialog's or the opener's window into a call of the session's MapAgain,
 * through a watcher that the session owns as its child.
 */
#include "WaylandMinimise.h"

#include "Dialogs.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class TMapAgain final : public QObject
{
public:
    explicit TMapAgain(TDialogSession &Session)
        : QObject(&Session)
        , FSession(Session)
    {
        connect(&Session, &TDialogSession::Began, this, &TMapAgain::Watch);
    }

private:
    void Watch()
    {
        for (QWidget *widget : {static_cast<QWidget *>(FSession.Dialog()), FSession.Opener()}) {
            // A widget has no window handle until its native window is made, so the watching
            // starts at Began.
            QWindow *const window = widget ? widget->windowHandle() : nullptr;
            if (!window)
                continue;
            const QPointer<QWidget> minimised = widget;
            connect(window, &QWindow::windowStateChanged, this,
                    [this, minimised](Qt::WindowState State) {
                        // Queued, so that the window is mapped anew only after Qt has finished
                        // handling the state change.
                        if (State == Qt::WindowMinimized)
                            QMetaObject::invokeMethod(
                                this, [this, minimised] { FSession.MapAgain(minimised); },
                                Qt::QueuedConnection);
                    });
        }
    }

    TDialogSession &FSession;
};

} // namespace

void MapAgainWhenMinimised(TDialogSession &Session)
{
    new TMapAgain(Session);
}
