#include "Forms.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>

namespace {

// Start-up measurements run the program to the point where its window is on
// the screen and every pending event is handled, then end it. Only when
// CALORIMO_QUIT_WHEN_IDLE is set; a zero timer fires whenever the loop is idle.
void QuitWhenIdle()
{
    auto *idle = new QTimer(qApp);
    QObject::connect(idle, &QTimer::timeout, qApp, [] {
        const QWidget *Main = Application->MainForm();
        if (Main && Main->windowHandle() && Main->windowHandle()->isExposed())
            Application->Terminate();
    });
    idle->start(0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calorimo"));
    QApplication::setApplicationVersion(QStringLiteral("1.2.0.0"));
    QIcon icon;
    // The window carries the small sizes; every picture is decoded at start,
    // and the desktop takes the larger ones from the installed icon theme.
    for (int size : {32, 48, 128})
        icon.addFile(QStringLiteral(":/icons/%1x%1/org.example.Calorimo.png").arg(size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Calorimo"));

    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    if (qEnvironmentVariableIsSet("CALORIMO_QUIT_WHEN_IDLE"))
        QuitWhenIdle();
    return Application->Run();
}
