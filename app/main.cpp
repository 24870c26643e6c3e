#include "Forms.h"
#include "Unit1.h"
#include "X11Keyboard.h"

#include <QApplication>
#include <QByteArrayList>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

const char ProgramName[] = "calorimo";

// --help and --version answer on standard output before any display is
// opened, so both work on a terminal without one. Every other argument is
// left alone: Qt's own (-platform, -style, ...) go on to the application
// object, anything else is ignored. Returns the exit status when the program
// has answered and must end.
std::optional<int> AnswerCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    // The usage line names the program, not the path it was started by.
    char name[sizeof ProgramName];
    std::copy(std::begin(ProgramName), std::end(ProgramName), name);
    int coreArgc = 1;
    char *coreArgv[] = {name, nullptr};
    const QCoreApplication core(coreArgc, coreArgv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts temperatures between Celsius and Fahrenheit while you type."));
    // One of Qt's own options, -reverse, would otherwise read as -r -e -v ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // An argument we do not know is not an error: it used to be ignored.
    parser.parse(arguments);

    QString answer;
    if (parser.isSet(help))
        answer = parser.helpText()
            + QStringLiteral("\nQt's standard options (-platform, -display, -style, ...) are passed on "
                             "to Qt;\nany other argument is ignored.\n");
    else if (parser.isSet(version))
        answer = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                QCoreApplication::applicationVersion());
    else
        return std::nullopt;
    std::fputs(answer.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// What Qt says while the application object starts, held back. When no
// display can be opened Qt explains at length and then aborts with a core
// dump; we say it in one line and end with status 1. When the start succeeds,
// the held-back messages go out as they would have.
struct THeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<THeldMessage> HeldMessages;
QtMessageHandler PassOn = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        QByteArrayList displays;
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const QByteArray value = qgetenv(variable); !value.isEmpty())
                displays << variable + QByteArray(" \"") + value + '"';
        if (displays.isEmpty())
            std::fprintf(stderr, "%s: no display to show the window on "
                                 "(neither DISPLAY nor WAYLAND_DISPLAY is set)\n", ProgramName);
        else
            std::fprintf(stderr, "%s: cannot open the display to show the window on (%s)\n",
                         ProgramName, displays.join(", ").constData());
        // Nothing of Qt is in a state to be torn down.
        std::_Exit(EXIT_FAILURE);
    }
    if (type == QtFatalMsg) {
        PassOn(type, context, text);
        return;
    }
    HeldMessages.append({type, context.category, text});
}

void HoldStartMessages()
{
    PassOn = qInstallMessageHandler(HoldStartMessage);
}

void ReleaseStartMessages()
{
    qInstallMessageHandler(PassOn);
    for (const THeldMessage &message : std::as_const(HeldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        PassOn(message.type, context, message.text);
    }
    HeldMessages.clear();
}

// The window icon in the sizes a desktop shows it at, and on a screen of high
// density also the renderings of twice the small ones, which Qt picks there
// instead of reducing the 128-pixel one. Every size added is decoded at start,
// so a screen of ordinary density does without them.
QIcon WindowIcon(qreal devicePixelRatio)
{
    QList<int> sizes{32, 48, 128};
    if (devicePixelRatio > 1)
        sizes << 64 << 96;
    QIcon icon;
    for (const int size : std::as_const(sizes))
        icon.addFile(QStringLiteral(":/icons/%1x%1/org.example.Calorimo.png").arg(size));
    return icon;
}

// Start-up measurements run the program to the point where its window is on
// the screen and every pending event is handled, then end it. Only when
// CALORIMO_QUIT_WHEN_IDLE is set; a zero timer fires whenever the loop is idle.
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
    QCoreApplication::setApplicationName(QStringLiteral("Calorimo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0.0"));
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;

    HoldStartMessages();
    QApplication qtApplication(argc, argv);
    ReleaseStartMessages();
    QApplication::setWindowIcon(WindowIcon(qtApplication.devicePixelRatio()));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Calorimo"));

    TApplication application;
    Application->Initialize();
    UseDetectableAutoRepeat();
    Application->CreateForm(Form1);
    if (qEnvironmentVariableIsSet("CALORIMO_QUIT_WHEN_IDLE"))
        QuitWhenIdle();
    return Application->Run();
}
