// The program as a terminal starts it: the answers to --help and --version,
// and a start without any display, each with the environment stripped to
// nothing that names a display or a Qt platform.

#include "CalorimoVersion.h"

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
    QTest::newRow("a display that is not there")
        << None << QStringList{"DISPLAY=:4711"} << 1 << "^$"
        << "^calorimo: cannot open the display to show the window on "
           "\\(DISPLAY \":4711\"\\)\\n$";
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
