#include "Forms.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calorimo"));
    QApplication::setApplicationVersion(QStringLiteral("1.2.0.0"));
    QIcon icon;
    for (int size : {32, 48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/org.example.Calorimo.png").arg(size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Calorimo"));

    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    return Application->Run();
}
