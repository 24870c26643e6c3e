#include "BlockedWindowKeys.h"

#include "Dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QShortcut>

namespace {

class TAnswerShortcuts final : public QObject
{
public:
    explicit TAnswerShortcuts(TDialogSession &Session, const TAnswerKeys &Keys)
        : QObject(&Session)
        , FSession(Session)
    {
        QDialog *const dialog = Session.Dialog();
        for (const int key : Keys) {
            auto *shortcut = new QShortcut(QKeySequence(key), dialog);
            shortcut->setContext(Qt::ApplicationShortcut);
            shortcut->setAutoRepeat(false);
            shortcut->setEnabled(false);
            connect(shortcut, &QShortcut::activated, this, [this, key] { Answer(key); });
            FShortcuts.append(shortcut);
        }
        dialog->installEventFilter(this);
        connect(&Session, &TDialogSession::Began, this, &TAnswerShortcuts::Update);
        connect(&Session, &TDialogSession::Ended, this, &TAnswerShortcuts::Update);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::WindowActivate || Event->type() == QEvent::WindowDeactivate)
            Update();
        return false;
    }

private:
    // The key handed to the dialog goes through the shortcuts again (Qt asks
    // them first of a key sent to a widget): off meanwhile.
    void Answer(int Key)
    {
        for (QShortcut *shortcut : std::as_const(FShortcuts))
            if (shortcut)
                shortcut->setEnabled(false);
        FSession.Answer(Key);
        Update();
    }

    // Only while the dialog is up without the keyboard: keys at the dialog
    // itself go their own way, to its buttons.
    void Update()
    {
        QDialog *const dialog = FSession.Dialog();
        const bool enabled = FSession.Showing() && dialog && !dialog->isActiveWindow();
        for (QShortcut *shortcut : std::as_const(FShortcuts))
            if (shortcut)
                shortcut->setEnabled(enabled);
    }

    TDialogSession &FSession;
    QList<QPointer<QShortcut>> FShortcuts;
};

} // namespace

void AnswerKeysAtBlockedWindows(TDialogSession &Session)
{
    new TAnswerShortcuts(Session, Session.AnswerKeys());
}
