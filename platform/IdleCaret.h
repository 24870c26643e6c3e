#pragma once

// Quiet when idle: after a spell without keyboard or mouse input to the
// program, the text caret stops blinking and stays shown, so that an idle
// window wakes nobody; the next input starts it blinking again at once.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>

class TIdleCaret : public QObject
{
public:
    // Watches every input event the application receives; Interval is the
    // spell without input after which the caret stops (desktops use 10 s).
    TIdleCaret(std::chrono::milliseconds Interval, QObject *parent = nullptr);
    // Gives the caret its blinking back if it stopped it.
    ~TIdleCaret() override;

    bool IsIdle() const { return !FTimer.isActive(); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void timerEvent(QTimerEvent *Event) override;

private:
    void Wake();
    void Sleep();

    const std::chrono::milliseconds FInterval;
    QElapsedTimer FSinceInput;
    // Runs only while the program is not idle: one wake-up per interval at
    // most, whatever the amount of input. Stopped, it says the program is idle.
    QBasicTimer FTimer;
    // The flash time the platform gave, put back on the next input.
    int FFlashTime = 0;
};
