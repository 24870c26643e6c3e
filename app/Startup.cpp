#include "Startup.h"

#include "CalorimoVersion.h"
#include "Forms.h"
#include "IconFiles.h"
#include "IdleCaret.h"
#include "QtTranslations.h"
#include "Unit1.h"
#include "windowing/Windowing.h"

#include <QApplication>
#include <QByteArrayList>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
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
    // The program takes no arguments of its own, so one it does not know is
    // no reason to refuse to start: Qt's options are not ours to list, and a
    // launcher that adds something still gets the window.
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
// platform plugin can start, Qt explains at length and then aborts with a
// core dump; we end with status 1 instead. In the plain case, no display
// named anywhere and only the X plugin tried, one line says so. Otherwise
// Qt's explanation goes out as it is (which plugin failed and why, which are
// there), followed by a line that names the plugin and the display tried.
// When the start succeeds, the held-back messages go out as they would have.
struct THeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<THeldMessage> HeldMessages;
QtMessageHandler PassOn = nullptr;
// The display asked for with Qt's own -display option, if any.
QByteArray DisplayArgument;

void PassHeldMessagesOn()
{
    for (const THeldMessage &message : std::as_const(HeldMessages)) {
        // A message without a category has none, not an empty one.
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isNull() ? nullptr
                                                                   : message.category.constData());
        PassOn(message.type, context, message.text);
    }
    HeldMessages.clear();
}

// The plugins Qt tried, in order, as its own messages name them.
QStringList PluginsTried()
{
    static const QRegularExpression named(QStringLiteral("platform plugin \"([^\"]*)\""));
    QStringList plugins;
    for (const THeldMessage &message : std::as_const(HeldMessages))
        if (const QRegularExpressionMatch match = named.match(message.text); match.hasMatch())
            if (!plugins.contains(match.captured(1)))
                plugins << match.captured(1);
    return plugins;
}

// The display a plugin connects to: what it was told, or else its default.
QByteArray DisplayTried(const QString &Plugin)
{
    if (Plugin == u"xcb") {
        const QByteArray display = DisplayArgument.isNull() ? qgetenv("DISPLAY") : DisplayArgument;
        return display.isEmpty() ? QByteArray() : "the X display \"" + display + '"';
    }
    if (Plugin.startsWith(u"wayland")) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return "the Wayland display \"" + (display.isEmpty() ? QByteArray("wayland-0") : display) + '"';
    }
    return {};
}

[[noreturn]] void FailToStart(const QString &QtExplanation)
{
    const QStringList plugins = PluginsTried();
    const bool displayNamed = !DisplayArgument.isNull() || !qEnvironmentVariableIsEmpty("DISPLAY")
                              || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!displayNamed && plugins == QStringList{QStringLiteral("xcb")}) {
        std::fprintf(stderr, "%s: no display to show the window on "
                             "(neither DISPLAY nor WAYLAND_DISPLAY is set)\n", ProgramName);
    } else {
        PassHeldMessagesOn();
        std::fprintf(stderr, "%s\n", QtExplanation.trimmed().toLocal8Bit().constData());
        QByteArrayList tried;
        for (const QString &plugin : plugins) {
            QByteArray one = "the platform plugin \"" + plugin.toLocal8Bit() + '"';
            if (const QByteArray display = DisplayTried(plugin); !display.isEmpty())
                one += " on " + display;
            tried << one;
        }
        if (tried.isEmpty())
            tried << "any platform plugin";
        std::fprintf(stderr, "%s: cannot show the window through %s\n", ProgramName,
                     tried.join(", nor through ").constData());
    }
    std::fflush(stderr);
    // Nothing of Qt is in a state to be torn down.
    std::_Exit(EXIT_FAILURE);
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin")))
        FailToStart(text);
    if (type == QtFatalMsg) {
        PassOn(type, context, text);
        return;
    }
    HeldMessages.append({type, context.category, text});
}

void HoldStartMessages(int argc, char *argv[])
{
    // Qt reads its options with one dash or two; the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-display") == 0 || qstrcmp(argv[i], "--display") == 0)
            DisplayArgument = argv[i + 1];
    PassOn = qInstallMessageHandler(HoldStartMessage);
}

void ReleaseStartMessages()
{
    qInstallMessageHandler(PassOn);
    PassHeldMessagesOn();
}

// The window icon in the sizes a desktop shows it at, and on a screen of high
// density also the renderings of twice the small ones, which Qt picks there
// instead of reducing the 128-pixel one. The pictures are read when the
// platform first asks for them (X11 sends every size to the window manager),
// so a screen of ordinary density does without the larger ones.
QIcon WindowIcon(qreal devicePixelRatio)
{
    QList<int> sizes{32, 48, 128};
    if (devicePixelRatio > 1)
        sizes << 64 << 96;
    QList<std::pair<QString, QSize>> files;
    for (const int size : std::as_const(sizes))
        files.append({QStringLiteral(":/icons/%1x%1/org.example.Calorimo.png").arg(size),
                      QSize(size, size)});
    return IconFromFiles(files);
}

} // namespace

int RunCalorimo(int argc, char *argv[], const std::function<void()> &BeforeRun)
{
    QCoreApplication::setApplicationName(QStringLiteral("Calorimo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CALORIMO_VERSION));
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;

    HoldStartMessages(argc, argv);
    QApplication qtApplication(argc, argv);
    ReleaseStartMessages();
    // Qt's own texts (context menus, the message box's button, key names)
    // in the user's language, before any of them is made.
    InstallQtTranslations(qtApplication, QLocale::system());
    QApplication::setWindowIcon(WindowIcon(qtApplication.devicePixelRatio()));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Calorimo"));

    // The caret stops blinking after as long without input as the desktops
    // wait, so that an idle window wakes nobody.
    const TIdleCaret idleCaret(std::chrono::seconds(10));

    TApplication application;
    Application->Initialize();
    UseApplicationWorkarounds(Application->Keyboard());
    Application->CreateForm(Form1);
    if (BeforeRun)
        BeforeRun();
    return Application->Run();
}
