#pragma once

// A dialog's modal session: the one owner of everything about one of the
// program's dialogs (the About window, the error box) while it is up. The
// dialog is a child window of the window it is opened over (its parent, for
// placement and stacking; it is still freed as soon as it closes), and the
// session keeps to that: the dialog stays over its opener and comes back with
// it, the opener and every other window of the program take no input while it
// is up, the keys that answer it answer it wherever they are typed, and when
// it closes the opener is active again. Whatever a window system does to a
// dialog while it is up, the user is never left with a window that takes no
// input and nothing to answer.
//
// What each window system needs beyond Qt's own modality is in
// windowing/ (the keys a blocked window gets, a minimise that cannot be
// undone, a window destroyed by another client), chosen once in
// windowing/Windowing.cpp.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAbstractButton;
class QDialog;
class QWidget;

// The keys (Qt::Key values, without modifiers) that answer a dialog: those
// that end it when typed at it, as the dialog itself says (the About window:
// Enter; the error box: Enter and Escape).
using TAnswerKeys = QList<int>;

class TDialogSession final : public QObject
{
    Q_OBJECT

public:
    // From now on, until the dialog given to Open has closed, no window of the
    // program takes input: until the dialog is made (the error box is made
    // once the event that failed is done, and keys that came with it must
    // not reach a field), keys typed at any window are kept and handed to
    // the dialog by Show, and other input is dropped. Opener is the window
    // the dialog is opened over; null: none (the dialog stands alone).
    explicit TDialogSession(QWidget *Opener);
    ~TDialogSession() override;

    // Dialog, a child window of the opener, made for this one showing and
    // shown right after: it is placed on the opener's screen now, and from
    // its showing the session keeps it over the opener. EndButton is what ends it when its window is
    // gone; AnswerKeys the keys it ends on.
    void Open(QDialog *Dialog, QAbstractButton *EndButton, TAnswerKeys AnswerKeys);

    // Shows the dialog without a modal run of its own (the error box: whatever
    // failed has long returned), active, and hands it the keys typed since
    // the session began. A dialog shown by exec() gets none.
    void Show();

    QDialog *Dialog() const;
    QWidget *Opener() const;
    const TAnswerKeys &AnswerKeys() const;
    // From the dialog's showing until it is hidden.
    bool Showing() const;
    // Whether the dialog is up: shown, and the modal window in front.
    bool IsUp() const;
    // While it is up: whether Window, a window of the program, is one that it
    // keeps from input (the opener, or any other that is neither the dialog
    // nor stands over it).
    bool Blocks(const QWidget *Window) const;

    // Key, typed at a window the dialog blocks, answers the dialog as if it
    // had been typed at it, if it is one of its answer keys: its press and
    // release go to the dialog's own key handling, which decides. Any other
    // key does nothing. The dialog is brought to the front with the keyboard
    // as well.
    void Answer(int Key);
    // The dialog in front, active (asked of the window system now).
    void ToFront();
    // The same once the event being handled is done, so that the request is
    // the program's last (see Dialogs.cpp).
    void ToFrontSoon();
    // The dialog and the opener back from minimised, the dialog in front.
    void BringBack();
    // The dialog's window shown again as a new one, without ending the
    // showing: its modal run goes on and the opener is not activated in
    // between. For a window system that cannot take a window back from
    // minimised (windowing/WaylandMinimise.h).
    void MapAgain(QWidget *Window);
    // The dialog ends as by its end button (its window is gone).
    void EndAsClosed();
    // The dialog says it is about to end (its done(), before it hides). A
    // message box's buttons need not: the session hears their clicks itself.
    void Ending();

signals:
    // The dialog has been shown, and its session is up.
    void Began();
    // The dialog is about to end, and still has the keyboard.
    void AboutToEnd();
    // The dialog has been hidden: the session is over.
    void Ended();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    class TPendingInput;
    class TComesBack;
    class TKeepsTheKeyboard;
    class TOpenerStays;

    void Shown();
    void Hidden();

    QPointer<QWidget> FOpener;
    QPointer<QDialog> FDialog;
    QPointer<QAbstractButton> FEndButton;
    TAnswerKeys FAnswerKeys;
    QTimer FToFrontLater;
    // While its window is shown anew, the dialog is still up.
    bool FMappingAgain = false;
    // Until the dialog shows.
    std::unique_ptr<TPendingInput> FPending;
    // While it is up.
    std::unique_ptr<TComesBack> FComesBack;
    std::unique_ptr<TKeepsTheKeyboard> FKeepsTheKeyboard;
    std::unique_ptr<TOpenerStays> FOpenerStays;
};

// Gives the activation back to Window once a dialog shown over it has gone:
// not every window system does so itself, and without it the window would
// take no keys until clicked. Its focus widget comes back with it, and so
// does the window itself if it was minimised with the dialog; a window that
// is gone or hidden is left alone.
void ActivateAgain(QWidget *Window);
