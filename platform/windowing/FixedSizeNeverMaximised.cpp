#include "FixedSizeNeverMaximised.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace {

// Told by the window, which hears of a maximise first: the widget hears of it
// only once the window system has answered, after mutter has moved it.
class TNeverMaximised final : public QObject
{
public:
    explicit TNeverMaximised(QWidget *Window)
        : QObject(Window)
        , FWindow(Window)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FWindow && Event->type() == QEvent::Show)
            if (QWindow *const window = FWindow->windowHandle())
                connect(window, &QWindow::windowStateChanged, this, &TNeverMaximised::StateChanged,
                        Qt::UniqueConnection);
        return false;
    }

private:
    void StateChanged(Qt::WindowState State)
    {
        if (State == Qt::WindowMaximized && Fixed())
            QMetaObject::invokeMethod(this, &TNeverMaximised::KeepNormal, Qt::QueuedConnection);
    }

    void KeepNormal()
    {
        QWindow *const window = FWindow->windowHandle();
        if (window && Fixed() && window->windowStates().testFlag(Qt::WindowMaximized))
            window->setWindowStates(window->windowStates() & ~Qt::WindowMaximized);
    }

    bool Fixed() const { return FWindow->minimumSize() == FWindow->maximumSize(); }

    QWidget *FWindow;
};

} // namespace

void NeverMaximiseFixedSize(QWidget *Window)
{
    Window->installEventFilter(new TNeverMaximised(Window));
}
