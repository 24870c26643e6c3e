#include "ScreenCentre.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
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
        if (window != FWindow->internalWinId())
            return false;
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
            FAnswered = true;
        // After Qt has read the event: the frame and the place it reports
        // are then the new ones.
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
                Centre(frame);
                Pend();
            }
        } else if (FPending
                   && (Event->type() == QEvent::Move || Event->type() == QEvent::Expose
                       || Event->type() == QEvent::Resize)) {
            // Where the X events are not read, the window system's own
            // reports of the window answer the last request.
            if (!FReadsX11 && Event->spontaneous())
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
#if defined(CALORIMO_XCB)
        FReadsX11 = QGuiApplication::platformName() == QLatin1String("xcb");
#endif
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
    // Whether those reports are read from the X events (on X11).
    bool FReadsX11 = false;
};

} // namespace

void CentreFrameWhenShown(QWidget *Window)
{
    Window->installEventFilter(new TFrameCentring(Window));
}
