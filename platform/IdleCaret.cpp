#include "IdleCaret.h"

#include "InputEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimerEvent>

TIdleCaret::TIdleCaret(std::chrono::milliseconds Interval, QObject *parent)
    : QObject(parent)
    , FInterval(Interval)
{
    FSinceInput.start();
    FTimer.start(int(FInterval.count()), Qt::CoarseTimer, this);
    QCoreApplication::instance()->installEventFilter(this);
}

TIdleCaret::~TIdleCaret()
{
    if (IsIdle())
        QGuiApplication::styleHints()->setCursorFlashTime(FFlashTime);
}

bool TIdleCaret::eventFilter(QObject *Watched, QEvent *Event)
{
    // An input event reaches its window and then its widget: both only note
    // the time, the timer looks at it when it runs out.
    if (InputOf(Event->type()) != TInput::None) {
        FSinceInput.start();
        if (IsIdle())
            Wake();
    }
    return QObject::eventFilter(Watched, Event);
}

void TIdleCaret::timerEvent(QTimerEvent *Event)
{
    if (Event->timerId() != FTimer.timerId()) {
        QObject::timerEvent(Event);
        return;
    }
    const std::chrono::milliseconds quiet(FSinceInput.elapsed());
    if (quiet >= FInterval)
        Sleep();
    else
        FTimer.start(int((FInterval - quiet).count()), Qt::CoarseTimer, this);
}

void TIdleCaret::Wake()
{
    QGuiApplication::styleHints()->setCursorFlashTime(FFlashTime);
    FTimer.start(int(FInterval.count()), Qt::CoarseTimer, this);
}

void TIdleCaret::Sleep()
{
    FTimer.stop();
    // A flash time of 0 stops the caret's timer and leaves the caret shown;
    // the line edits follow the change at once.
    QStyleHints *hints = QGuiApplication::styleHints();
    FFlashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
}
