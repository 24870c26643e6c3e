#include "ScreenCentre.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(CALORIMO_XCB)
#include <xcb/xcb.h>
#endif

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
// come after the last move or expose that Qt reports; so on X11 the
// window's own reparent, configure and property events count too. Once the
// placement is settled, the window is the user's to move.
class TFrameCentring final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TFrameCentring(QWidget *Window)
        : QObject(Window)
        , FWindow(Window)
    {
    }

    ~TFrameCentring() override
    {
        if (FPending && qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
#if defined(CALORIMO_XCB)
        if (EventType != "xcb_generic_event_t" || !FPending)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        xcb_window_t window = XCB_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            window = static_cast<const xcb_property_notify_event_t *>(Message)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = static_cast<const xcb_configure_notify_event_t *>(Message)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = static_cast<const xcb_reparent_notify_event_t *>(Message)->window;
            break;
        default:
            return false;
        }
        if (window == FWindow->internalWinId())
            // After Qt has read the event: the frame it reports is then the
            // new one.
            QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
#else
        Q_UNUSED(EventType);
        Q_UNUSED(Message);
#endif
        return false;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FWindow && Event->type() == QEvent::Show && !Event->spontaneous()) {
            // On the screen of the window that opened it, if any.
            const QWidget *opener = QApplication::activeWindow();
            const QScreen *screen = opener && opener != FWindow ? opener->screen() : FWindow->screen();
            if (screen) {
                FCentre = screen->availableGeometry().center();
                QMargins frame = FrameMargins(FWindow);
                if (frame.isNull())
                    frame = FramedNeighbour(FWindow);
                FCorrectedFrom = QRect();
                Centre(frame);
                Pend();
            }
        } else if (FPending
                   && (Event->type() == QEvent::Move || Event->type() == QEvent::Expose
                       || Event->type() == QEvent::Resize)) {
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
        qApp->installNativeEventFilter(this);
    }

    void Settle()
    {
        if (!FPending)
            return;
        FPending = false;
        if (QWindow *handle = FWindow->windowHandle())
            handle->removeEventFilter(this);
        if (qApp)
            qApp->removeNativeEventFilter(this);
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
        const QRect client = FWindow->geometry();
        if (client.marginsAdded(frame).center() == FCentre) {
            if (FWindow->windowHandle()->isExposed())
                Settle();
        } else if (client == FCorrectedFrom) {
            // The window manager put it back where it stood: its choice.
            Settle();
        } else {
            FCorrectedFrom = client;
            Centre(frame);
        }
    }

    // The client area is placed: a frame position given before the window is
    // framed would be taken for the client's.
    void Centre(const QMargins &Frame)
    {
        QRect outer = QRect(QPoint(), FWindow->size()).marginsAdded(Frame);
        outer.moveCenter(FCentre);
        FWindow->setGeometry(outer.marginsRemoved(Frame));
    }

    QWidget *FWindow;
    QPoint FCentre;
    // Where the window stood when it was last centred again.
    QRect FCorrectedFrom;
    // Whether the placement still waits for the window manager.
    bool FPending = false;
};

} // namespace

void CentreFrameWhenShown(QWidget *Window)
{
    Window->installEventFilter(new TFrameCentring(Window));
}
