#include "Buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

#include <algorithm>

namespace {

// The keys down in the application: pressed in one of its windows and not
// released yet. Each key event reaches a window once before the window hands
// it to a widget, so the model is kept at the windows, and a widget asks about
// the press it is handling.
class TKeysDown final : public QObject
{
public:
    static TKeysDown &Instance()
    {
        static TKeysDown *const keys = new TKeysDown(qApp);
        return *keys;
    }

    bool IsRepeat(const QKeyEvent &Press) const
    {
        return Press.isAutoRepeat() || (FLast.Repeat && FLast.Matches(Press));
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Watched->isWindowType()
            || (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease))
            return false;
        const auto &key = static_cast<const QKeyEvent &>(*Event);
        // A release the platform marks as part of a repeat: the key is still down.
        if (key.isAutoRepeat())
            return false;
        const TKey id{key.nativeScanCode(), key.key(), key.timestamp()};
        const auto down = std::find(FDown.begin(), FDown.end(), id);
        if (Event->type() == QEvent::KeyRelease) {
            if (down != FDown.end())
                FDown.erase(down);
            return false;
        }
        // A key that has neither repeated nor been released for longer than
        // any keyboard waits before it repeats was released where this
        // application could not hear it (a window closing under it).
        const bool repeat = down != FDown.end() && key.timestamp() - down->LastPress <= RepeatDelay;
        FLast = {&key, key.timestamp(), id, repeat};
        if (down == FDown.end())
            FDown.append(id);
        else
            down->LastPress = key.timestamp();
        return false;
    }

private:
    explicit TKeysDown(QObject *Parent)
        : QObject(Parent)
    {
        qApp->installEventFilter(this);
        // Keys released while another application had the keyboard are never
        // reported here.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState State) {
                    if (State != Qt::ApplicationActive)
                        FDown.clear();
                });
    }

    static constexpr quint64 RepeatDelay = 1500; // ms
    // A key by its scan code where the platform gives one (the code of a key
    // can change between its press and its release when Shift goes up first),
    // with the time of its last press or repeat.
    struct TKey
    {
        quint32 ScanCode;
        int Key;
        quint64 LastPress;
        bool operator==(const TKey &Other) const
        {
            return ScanCode != 0 && Other.ScanCode != 0 ? ScanCode == Other.ScanCode
                                                        : Key == Other.Key;
        }
    };
    // The press a window received last; the widget it goes to may ask.
    struct TLastPress
    {
        const QKeyEvent *Event = nullptr;
        quint64 Timestamp = 0;
        TKey Id{0, 0, 0};
        bool Repeat = false;
        bool Matches(const QKeyEvent &Press) const
        {
            return &Press == Event && Press.timestamp() == Timestamp
                   && Press.nativeScanCode() == Id.ScanCode && Press.key() == Id.Key;
        }
    };

    QList<TKey> FDown;
    TLastPress FLast;
};

class TEnterClicks final : public QObject
{
public:
    explicit TEnterClicks(QAbstractButton *Button)
        : QObject(Button)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(Event);
        if (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter)
            return false;
        // A dialog would click its default button on any Enter, and a button
        // that is its own default clicks even with Shift held.
        constexpr Qt::KeyboardModifiers chords
            = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        auto *button = static_cast<QAbstractButton *>(Watched);
        if (!(keyEvent->modifiers() & chords) && !IsKeyRepeat(*keyEvent) && button->isEnabled())
            button->click();
        return true;
    }
};

// A dialog clicks its default button on an Enter that no button takes (the
// window has just opened and nothing has the focus yet), repeats included.
class TEnterRepeatsClickNothing final : public QObject
{
public:
    explicit TEnterRepeatsClickNothing(QWidget *Window)
        : QObject(Window)
    {
        setObjectName(Name());
    }

    // Installed once on a window, found again by this name.
    static QString Name() { return QStringLiteral("TEnterRepeatsClickNothing"); }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(Event);
        return (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
               && IsKeyRepeat(*keyEvent);
    }
};

} // namespace

void ClickOnPlainEnter(QAbstractButton *Button)
{
    TKeysDown::Instance();
    Button->installEventFilter(new TEnterClicks(Button));
    QWidget *window = Button->window();
    if (window != Button
        && !window->findChild<QObject *>(TEnterRepeatsClickNothing::Name(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new TEnterRepeatsClickNothing(window));
}

bool IsKeyRepeat(const QKeyEvent &Press)
{
    return TKeysDown::Instance().IsRepeat(Press);
}
