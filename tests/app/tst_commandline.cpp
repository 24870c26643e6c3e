// The program as a terminal starts it: the answers to --help and --version,
// and a start without any display or on one that cannot be opened, each with
// the environment stripped to nothing that names a display or a Qt platform
// but what the row gives.

#include "CalorimoVersion.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

namespace {

struct TRun
{
    int ExitCode = -1;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    QString Out;
    QString Err;
};

// Runs the program with only the variables given; a blank environment would
// make QProcess hand on the test's own, display settings and all.
TRun RunProgram(const QStringList &Arguments, const QStringList &Environment)
{
    QProcessEnvironment Env;
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString &Setting : Environment)
        Env.insert(Setting.section(QLatin1Char('='), 0, 0), Setting.section(QLatin1Char('='), 1));
    QProcess Program;
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(CALORIMO_PROGRAM), Arguments);
    TRun Run;
    if (!Program.waitForFinished(60000)) {
        Program.kill();
        Program.waitForFinished();
        return Run;
    }
    Run.ExitCode = Program.exitCode();
    Run.Status = Program.exitStatus();
    Run.Out = QString::fromUtf8(Program.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Program.readAllStandardError());
    return Run;
}

} // namespace

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    // The whole of standard output (^...$), and a pattern for standard error.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString Version = "^Calorimo " + QRegularExpression::escape(CALORIMO_VERSION) + "\\n$";
    const QString Usage = QStringLiteral("^Usage: calorimo \\[options\\]\\n(.*\\n)*"
                                         "  -h, --help .*\\n  -v, --version .*\\n(.*\\n)*$");
    const QString NoDisplay = QStringLiteral(
        "^calorimo: no display to show the window on \\(neither DISPLAY nor WAYLAND_DISPLAY is set\\)\\n$");
    const QStringList None;

    QTest::newRow("--version") << QStringList{"--version"} << None << 0 << Version << "^$";
    QTest::newRow("-v") << QStringList{"-v"} << None << 0 << Version << "^$";
    QTest::newRow("--help") << QStringList{"--help"} << None << 0 << Usage << "^$";
    QTest::newRow("-h among ignored arguments") << QStringList{"--frobnicate", "x", "-h"} << None << 0
                                                << Usage << "^$";
    QTest::newRow("no display") << None << None << 1 << "^$" << NoDisplay;
    QTest::newRow("an unknown option is ignored") << QStringList{"--frobnicate"} << None << 1 << "^$"
                                                  << NoDisplay;
    // Read as compacted short options, Qt's -reverse would hold a -v.
    QTest::newRow("Qt's -reverse is not -v") << QStringList{"-reverse"} << None << 1 << "^$" << NoDisplay;
    QTest::newRow("the X platform asked for by name")
        << QStringList{"-platform", "xcb"} << None << 1 << "^$" << NoDisplay;
    // Where a display or a plugin was named, Qt's own explanation goes out
    // as it is, and the last line names what was tried.
    const QString QtExplanation = QStringLiteral(
        "(.*\\n)*This application failed to start because no Qt platform plugin could be "
        "initialized\\..*\\n(.*\\n)*Available platform plugins are: .*\\n");
    QTest::newRow("an X display that is not there")
        << None << QStringList{"DISPLAY=:4711"} << 1 << "^$"
        << "^qt\\.qpa\\.xcb: could not connect to display :4711\\n" + QtExplanation
               + "calorimo: cannot show the window through the platform plugin \"xcb\" on the "
                 "X display \":4711\"\\n$";
    QTest::newRow("-display names the display tried, not DISPLAY")
        << QStringList{"-display", ":69"} << QStringList{"DISPLAY=:4711"} << 1 << "^$"
        << "^qt\\.qpa\\.xcb: could not connect to display :69\\n" + QtExplanation
               + "calorimo: cannot show the window through the platform plugin \"xcb\" on the "
                 "X display \":69\"\\n$";
    QTest::newRow("a platform plugin that does not exist")
        << QStringList{"-platform", "bogus"} << None << 1 << "^$"
        << "^qt\\.qpa\\.plugin: Could not find the Qt platform plugin \"bogus\" in \"\"\\n"
               + QtExplanation + "calorimo: cannot show the window through the platform plugin \"bogus\"\\n$";
    QTest::newRow("Wayland asked for, no compositor running")
        << None << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=" + QDir::tempPath(),
                               "WAYLAND_DISPLAY=calorimo-no-compositor"}
        << 1 << "^$"
        << "(.*\\n)*qt\\.qpa\\.plugin: Could not load the Qt platform plugin \"wayland\".*\\n"
               + QtExplanation + "calorimo: cannot show the window through the platform plugin "
                                 "\"wayland\" on the Wayland display \"calorimo-no-compositor\"\\n$";
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const TRun Run = RunProgram(arguments, environment);
    QCOMPARE(Run.Status, QProcess::NormalExit);
    QVERIFY2(QRegularExpression(out).match(Run.Out).hasMatch(), qPrintable(Run.Out));
    QVERIFY2(QRegularExpression(err).match(Run.Err).hasMatch(), qPrintable(Run.Err));
    QCOMPARE(Run.ExitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
