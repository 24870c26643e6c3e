// The idle baseline: the least a Qt Widgets program does to show one window,
// with nothing in it that blinks or ticks.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(345, 129);
    window.show();
    return QApplication::exec();
}
