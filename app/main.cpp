#include "Forms.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calorimo"));
    QApplication::setApplicationVersion(QStringLiteral("1.2.0.0"));

    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    return Application->Run();
}
