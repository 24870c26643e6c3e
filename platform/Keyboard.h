#pragma once

// The keyboard: the one owner of what the keys are doing, for the whole
// application. What happens to a key, from the window system to the rules:
//
//  1. The press reaches a window (a QWindow, or a widget a test sends it to
//     straight away). TKeyboard's filter on the application sees it there
//     first, before the widget does (Keyboard.cpp): it decides whether the
//     press repeats a key that is held (the platform's flag, or what the
//     window system said, see windowing/X11AutoRepeat.h) and notes in which widget the
//     key is down now.
//  2. The widget with the focus gets it. A number field (controls/zelEdit.cpp)
//     notes the text it had before its keys, passes each typed character
//     through its KeyPress handler (converter/Unit1.cpp, the minus rule of
//     core/fieldrules), lets the edit insert it and notes where typed
//     characters stand. A button (Buttons.cpp) asks here whether the press
//     is a repeat, which clicks nothing.
//  3. The release reaches a window and goes to whoever has the focus then.
//     The filter notes whether the key went down in that widget and forgets
//     the key.
//  4. The field hands the release to its OnKeyUp handler, which asks the
//     field whether the key went down there (the field asks here). The
//     window's handler (TForm1::FieldKeyUp) is the one place that makes a
//     release a keystroke: a key that went down in the field, and then a
//     text the rules find changed since they last converted it.
//  5. Keys still down in a field when the focus leaves it are finished by the
//     field right then (it asks here which of its keys are down, and takes
//     them): their release lands elsewhere, and is no keystroke there.
//
// Where the window system knows more than Qt tells (on X11: which keys are
// really down, a release that Qt drops because its window has gone, the
// keys' state when the keyboard comes back to the program), it reports that
// here too, through the Server... calls.

#include <QList>
#include <QObject>
#include <QPointer>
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
    // by the platform or reported so by the window system.
    bool IsRepeat(const QKeyEvent &Press) const;
    // While Release is delivered: whether its key went down in Widget (its
    // press, or its repeats, arrived there last).
    bool WentDownIn(const QKeyEvent &Release, const QWidget *Widget) const;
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
    // The key event being delivered: its first receiver decides, the ones
    // after it (a QWindow hands it to its focus widget, a widget that ignores
    // it to its parent) take its answer.
    struct TDelivery
    {
        const QEvent *Event = nullptr;
        // The widget it reached; null while it is at its window.
        QPointer<QWidget> Widget;
        // It reached a window first, which hands it to a widget.
        bool AtWindow = false;
        // A press: whether it repeats a held key.
        bool Repeat = false;
        // A release: where its key went down.
        QPointer<QWidget> DownIn;
    };

    bool SameDelivery(const QObject *Watched, const QEvent *Event) const;
    void Press(QWidget *Widget, const QKeyEvent &Event);
    void Release(QWidget *Widget, const QKeyEvent &Event);
    qsizetype Find(const QKeyEvent &Event) const;

    QList<TKey> FKeys;
    // The window system's own view, where it reports one.
    QList<quint32> FServerDown;
    QList<TServerRepeat> FServerRepeats;
    TDelivery FPress;
    TDelivery FRelease;
};
