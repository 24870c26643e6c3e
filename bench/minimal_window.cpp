// The start-up baseline: the least a Qt Widgets program does to show one
// window with one edit. Ends once the window is on the screen and idle when
// CALORIMO_QUIT_WHEN_IDLE is set, by the same rule as the program.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(345, 129);
    QLineEdit edit(&window);
    edit.setGeometry(16, 40, 137, 24);
    window.show();

    if (qEnvironmentVariableIsSet("CALORIMO_QUIT_WHEN_IDLE")) {
        auto *idle = new QTimer(&application);
        QObject::connect(idle, &QTimer::timeout, &application, [&window] {
            if (window.windowHandle() && window.windowHandle()->isExposed())
                QCoreApplication::quit();
        });
        idle->start(0);
    }
    return QApplication::exec();
}
