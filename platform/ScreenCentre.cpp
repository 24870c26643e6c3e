#include "ScreenCentre.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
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

class TFrameCentring final : public QObject
{
public:
    explicit TFrameCentring(QWidget *Window)
        : QObject(Window)
        , FWindow(Window)
    {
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
                FGuessed = true;
                // The window manager frames the window before it shows it;
                // the client area may keep its place, so that no move follows.
                if (QWindow *handle = FWindow->windowHandle())
                    handle->installEventFilter(this);
            }
        } else if (FGuessed && (Event->type() == QEvent::Move || Event->type() == QEvent::Expose)) {
            if (const QMargins frame = FrameMargins(FWindow); !frame.isNull()) {
                FGuessed = false;
                // The frame as the window manager reports it; frameGeometry()
                // can still hold the unframed client area at the first expose.
                if (FWindow->geometry().marginsAdded(frame).center() != FCentre)
                    Centre(frame);
            }
        }
        return false;
    }

private:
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
    // Whether the frame it was centred by is still a guess.
    bool FGuessed = false;
};

} // namespace

void CentreFrameWhenShown(QWidget *Window)
{
    Window->installEventFilter(new TFrameCentring(Window));
}
