#include "FrameCentring.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QMargins FrameMargins(const QWidget *Window)
{
    return Window->windowHandle() ? Window->windowHandle()->frameMargins() : QMargins();
}

// Another window's frame from the same window manager, the best guess for a
// window not framed yet.
QMargins FramedNeighbour(const QWidget *Window)
{
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != Window && other->isVisible())
            if (const QMargins margins = FrameMargins(other); !margins.isNull())
                return margins;
    return QMargins();
}

// From a show until the window stands centred by a frame that the window
// manager has reported, on the screen: the placement is pending, and every
// step of the framing is a reason to look again. The window manager frames
// the window in steps of its own (reparents it, announces the frame's extents
// as a property, moves frame and client, maps them), and the last of them may
// come after the last move or expose that Qt reports; so where the window
// system reports them (X11Framing.h), they count too. Once the placement is
// settled, the window is the user's to move.
class TFrameCentring final : public QObject
{
public:
    TFrameCentring(QWidget *Window, TFramingReports Reports)
        : QObject(Window)
        , FWindow(Window)
        , FReports(Reports)
    {
    }

    // A step of the window system's framing: looked at once Qt has read the
    // event, so that the frame and the place it reports are the new ones.
    void StepSeen(bool Answered)
    {
        if (!FPending)
            return;
        if (Answered)
            FAnswered = true;
        QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FWindow && Event->type() == QEvent::Show && !Event->spontaneous()) {
            // On the screen of the window it was opened over, if any.
            const QWidget *opener = FWindow->parentWidget();
            const QScreen *screen = opener ? opener->screen() : FWindow->screen();
            if (screen) {
                FCentre = screen->availableGeometry().center();
                QMargins frame = FrameMargins(FWindow);
                if (frame.isNull())
                    frame = FramedNeighbour(FWindow);
                Centre(frame);
                Pend();
            }
        } else if (FPending
                   && (Event->type() == QEvent::Move || Event->type() == QEvent::Expose
                       || Event->type() == QEvent::Resize)) {
            // Where the window system reports no steps of its own, its
            // reports through Qt answer the last request.
            if (FReports == TFramingReports::Qt && Event->spontaneous())
                FAnswered = true;
            Check();
        }
        return false;
    }

private:
    void Pend()
    {
        if (FPending)
            return;
        FPending = true;
        // The window manager frames the window before it shows it; the
        // client area may keep its place, so that no move follows.
        if (QWindow *handle = FWindow->windowHandle())
            handle->installEventFilter(this);
    }

    void Settle()
    {
        if (!FPending)
            return;
        FPending = false;
        if (QWindow *handle = FWindow->windowHandle())
            handle->removeEventFilter(this);
    }

    // Centred again by the frame the window manager reports, if it has;
    // settled once the window is on the screen and stands centred.
    void Check()
    {
        if (!FPending || !FWindow->isVisible())
            return;
        const QMargins frame = FrameMargins(FWindow);
        if (frame.isNull())
            return;
        // The frame as the window manager reports it; frameGeometry() can
        // still hold the unframed client area at the first expose.
        if (FWindow->geometry().marginsAdded(frame).center() == FCentre) {
            // Qt takes the place asked for as the window's at once: settled
            // only once the window manager has answered with it.
            if (FAnswered && FWindow->windowHandle()->isExposed())
                Settle();
        } else if (Centred(frame) != FAsked || FWindow->geometry() != FAskedFrom) {
            // Asked again only for another frame or once the window manager
            // has moved the window somewhere else: until it has answered the
            // last request the window stands where it stood, and one that
            // will not move it is not asked again and again.
            Centre(frame);
        }
    }

    // The client area is placed: a frame position given before the window is
    // framed would be taken for the client's.
    void Centre(const QMargins &Frame)
    {
        FAsked = Centred(Frame);
        FAskedFrom = FWindow->geometry();
        if (FAsked != FAskedFrom)
            FAnswered = false;
        FWindow->setGeometry(FAsked);
    }

    // The client area of the window centred in the frame Frame.
    QRect Centred(const QMargins &Frame) const
    {
        QRect outer = QRect(QPoint(), FWindow->size()).marginsAdded(Frame);
        outer.moveCenter(FCentre);
        return outer.marginsRemoved(Frame);
    }

    QWidget *FWindow;
    QPoint FCentre;
    // The client area last asked of the window manager, and where the window
    // stood then.
    QRect FAsked;
    QRect FAskedFrom;
    // Whether the placement still waits for the window manager.
    bool FPending = false;
    // Whether the window system has reported the window's place since the
    // last request.
    bool FAnswered = false;
    const TFramingReports FReports;
};

} // namespace

void CentreFrameWhenShown(QWidget *Window, TFramingReports Reports)
{
    Window->installEventFilter(new TFrameCentring(Window, Reports));
}

void FramingStepSeen(QWidget *Window, bool Answered)
{
    // Told by its type; the class has no meta-object of its own, which
    // findChild would need.
    for (QObject *child : Window->children())
        if (auto *centring = dynamic_cast<TFrameCentring *>(child))
            centring->StepSeen(Answered);
}
