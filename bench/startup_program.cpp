// The program as the start-up benchmark measures it: started exactly as
// app/main.cpp starts it, and ended once its window is on the screen and
// every pending event is handled, when CALORIMO_QUIT_WHEN_IDLE is set (by the
// same rule as the baseline, minimal_window.cpp). A zero timer fires whenever
// the event loop is idle.

#include "Forms.h"
#include "Startup.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

void QuitWhenIdle()
{
    auto *idle = new QTimer(qApp);
    QObject::connect(idle, &QTimer::timeout, qApp, [] {
        const QWidget *mainForm = Application->MainForm();
        if (mainForm && mainForm->windowHandle() && mainForm->windowHandle()->isExposed())
            Application->Terminate();
    });
    idle->start(0);
}

} // namespace

int main(int argc, char *argv[])
{
    return RunCalorimo(argc, argv, [] {
        if (qEnvironmentVariableIsSet("CALORIMO_QUIT_WHEN_IDLE"))
            QuitWhenIdle();
    });
}
