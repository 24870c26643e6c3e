#pragma once

// The keyboard: the one owner of what the keys are doing, for the whole
// application. Its filter sees every key event where it first arrives, before
// the widget does; it tells a press that repeats a held key from a new one,
// and where each key went down. Where the window system knows more than Qt
// tells (on X11, windowing/X11AutoRepeat.h), it reports that here through the
// Server... calls. The way a key takes from the window system to the field
// rules is written down in docs/architecture.md.

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;

class TKeyboard final : public QObject
{
public:
    // Watches every key event of the application from now on; needs a
    // running QGuiApplication. Install it before any filter that keeps keys
    // from their widget, so that it hears where they end up.
    explicit TKeyboard(QObject *parent = nullptr);
    ~TKeyboard() override;

    // While Press is delivered: whether it repeats a key held down, flagged
    // by the platform or reported so by the window system. A press that the
    // keyboard has not seen is a repeat only if the platform flags it.
    bool IsRepeat(const QKeyEvent &Press) const;
    // While a key release is delivered to Widget: whether its key went down
    // there (its press, or its repeats, arrived there last).
    bool WentDownIn(const QWidget *Widget) const;
    // Whether a key press that reached Widget is being handled, the user's
    // latest input: an edit that Widget makes now is that key's own (a digit
    // typed, Ctrl+V), and its release is still to come.
    bool PressUnderWayIn(const QWidget *Widget) const;
    // The keys (Qt key codes) down in Widget, in the order they went down.
    QList<int> KeysDownIn(const QWidget *Widget) const;
    // Takes the keys down in Widget away from it: they stay held, but no
    // longer went down anywhere; their release is no keystroke. Returns
    // them, in the order they went down.
    QList<int> TakeKeysDownIn(const QWidget *Widget);

    // What the window system says, by its key codes (nativeScanCode()): a
    // key went down, or repeats, at Time; a key went up; the keys down now,
    // when the keyboard comes back to the program.
    void ServerPress(quint32 Code, quint64 Time);
    void ServerRelease(quint32 Code);
    void ServerKeysDown(const std::function<bool(quint32 Code)> &IsDown);
    // Whether any key is down, as far as anyone has said.
    bool AnyKeyDown() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // A key that went down and whose release Qt has not delivered yet.
    struct TKey
    {
        quint32 Code;
        int Key;
        // Where its press or its last repeat arrived; null once taken away.
        QPointer<QWidget> Widget;
        // The window system said, when the keyboard came back, that it is
        // up: it was released elsewhere, Qt will deliver no release, and its
        // press counts nowhere now.
        bool ServerUp;
    };
    // A press the window system reported while its key was down already.
    struct TServerRepeat
    {
        quint32 Code;
        quint64 Time;
    };
    // What a key event says, for telling its receivers apart from those of
    // another event.
    struct TKeyContent
    {
        QEvent::Type Type = QEvent::None;
        int Key = 0;
        quint32 ScanCode = 0;
        quint64 Time = 0;
        Qt::KeyboardModifiers Modifiers;
        bool AutoRepeat = false;
        QString Text;

        static TKeyContent Of(const QKeyEvent &Event);
        friend bool operator==(const TKeyContent &, const TKeyContent &) = default;
    };
    // One key event on its way: its first receiver decides, the ones after
    // it (a QWindow hands it to its focus widget, a widget that ignores it to
    // its parent) take its answer. Qt hands the event itself on, but lets
    // nobody mark it, so a receiver is told to belong to the delivery under
    // way by what the event says and by where it comes.
    struct TDelivery
    {
        // The filter's count of the events it has seen, at the delivery's
        // first receiver: the delivery's number.
        quint64 Number = 0;
        // The same count at its last receiver. A window hands the event to
        // its widget before any other event is delivered.
        quint64 Stamp = 0;
        TKeyContent Content;
        // The widget it reached; null while it is at its window.
        QPointer<QWidget> Widget;
        // It reached a window first, which hands it to a widget.
        bool AtWindow = false;
        // A press: whether it repeats a held key.
        bool Repeat = false;
        // A release: where its key went down.
        QPointer<QWidget> DownIn;
        // Every receiver has handled it.
        bool Over = false;
    };

    bool SameDelivery(const QObject *Watched, const QKeyEvent &Event) const;
    bool UnderWay(const TDelivery &Delivery, const QKeyEvent &Event) const;
    void Press(QWidget *Widget, const QKeyEvent &Event);
    void Release(QWidget *Widget, const QKeyEvent &Event);
    qsizetype Find(const QKeyEvent &Event) const;

    QList<TKey> FKeys;
    // The window system's own view, where it reports one.
    QList<quint32> FServerDown;
    QList<TServerRepeat> FServerRepeats;
    quint64 FStamp = 0;
    // The stamp of the user's latest input: a key, the mouse, a drop, an
    // input method's text.
    quint64 FInputStamp = 0;
    TDelivery FPress;
    TDelivery FRelease;
};
