#include "DensityRefit.h"

#include "ScreenDensity.h"

#include <QEvent>
#include <QObject>
#include <QSize>
#include <QWidget>
#include <QWindow>

namespace {

class TSizeOnEveryScreen final : public QObject
{
public:
    explicit TSizeOnEveryScreen(QWidget *Window)
        : QObject(Window)
        , FWindow(Window)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FWindow->windowHandle()) {
            // First on the screen: the window is refitted now if it was
            // given another size while it was still being placed.
            if (Event->type() == QEvent::Expose && Fixed() && FWindow->size() != FWindow->minimumSize())
                QMetaObject::invokeMethod(this, &TSizeOnEveryScreen::Refit, Qt::QueuedConnection);
            return false;
        }
        if (Watched != FWindow)
            return false;
        if (IsDensityChange(Event)) {
            Refit();
        } else if (Event->type() == QEvent::Resize && Fixed() && FWindow->size() != FWindow->minimumSize()) {
            // A fixed-size window that the platform resized all the same:
            // a move between monitors of different density that Qt mapped
            // at the density of the screen it came from.
            QMetaObject::invokeMethod(this, &TSizeOnEveryScreen::Refit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Refit()
    {
        QWindow *const window = FWindow->windowHandle();
        if (!window || !window->handle())
            return;
        // Until its first exposure the window is still being placed, and
        // the platform makes it at the density of the screen it is placed on;
        // it is looked at again once it is on the screen.
        if (!window->isExposed()) {
            window->installEventFilter(this);
            return;
        }
        // The widget's size is still the logical one; the native window is
        // set to it again, which the platform converts at the new density
        // (the size hints go along with the geometry).
        const QSize logical = Fixed() ? FWindow->minimumSize() : FWindow->size();
        window->setMinimumSize(FWindow->minimumSize());
        window->setMaximumSize(FWindow->maximumSize());
        window->resize(logical);
    }

    bool Fixed() const { return FWindow->minimumSize() == FWindow->maximumSize(); }

    QWidget *FWindow;
};

} // namespace

void KeepSizeOnEveryScreen(QWidget *Window)
{
    Window->installEventFilter(new TSizeOnEveryScreen(Window));
}
