// The Windows program under Wine, driven from the Linux side with real X
// input: XTest keys and clicks go through the X server to Wine's X11 driver,
// which hands them to calorimo.exe as Windows messages, on Qt's windows
// platform. The program runs in a Wine desktop window of the screen's size
// at 0,0 (the prefix's setting for calorimo.exe, which this test makes),
// where Wine manages and frames the windows itself as Windows does: title
// bars and close boxes are Windows', and a point of the program's screen is
// the same point of the X screen.
//
// The program is the Windows build's probed/calorimo.exe (its own start with
// the probe of WindowsProgramProbe.cpp), named by CALORIMO_WINDOWS_PROBED;
// tools/test-windows runs this test on a desktop without a window manager
// (tools/with-desktop --no-window-manager), in its Wine prefix. What the
// screen shows is read from the X server (the focus colour, the scrolling
// credits); texts, captions and places from the probe. Every wait is for a
// condition, asked of the probe until it holds; the steps are ordered by the
// keys and buttons the program counts.

#include "DesktopSession.h"
#include "XServerView.h"
#include "XTestInput.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <functional>

namespace {

// The converter's caption, and the application's title, which it takes from
// its file name (calorimo.exe), as the error box's caption.
const QString ConverterCaption = QStringLiteral("Calorimo");
const QString ApplicationTitle = QStringLiteral("calorimo");
// The field's colour while it has the focus.
constexpr unsigned SkyBlue = 0xa6caf0;

QRect ToRect(const QJsonValue &Value)
{
    const QJsonArray a = Value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

QPoint ToPoint(const QJsonValue &Value)
{
    const QJsonArray a = Value.toArray();
    return a.size() == 2 ? QPoint(a[0].toInt(), a[1].toInt()) : QPoint();
}

// A window of the program as the probe reports it on Windows.
QJsonObject WindowJson(const TProgramState &State, const QString &Name)
{
    for (const QJsonValue &window : State.Json()[u"windows"].toArray())
        if (window[u"name"].toString() == Name)
            return window.toObject();
    return {};
}

int VisibleWindows(const TProgramState &State, const QString &Name)
{
    int count = 0;
    for (const QJsonValue &window : State.Json()[u"windows"].toArray())
        count += window[u"name"].toString() == Name;
    return count;
}

// Releases of a Qt key that reached the program's windows.
int KeyReleases(const TProgramState &State, Qt::Key Key)
{
    const QJsonArray counts = State.Json()[u"qtKeys"][QString::number(int(Key))].toArray();
    return counts.size() == 2 ? counts[1].toInt() : 0;
}

} // namespace

// The probed program under Wine, its probe and the X server's input.
class TWineProgram
{
public:
    static constexpr int Patience = TDesktopSession::Patience;
    static constexpr int StartPatience = TDesktopSession::StartPatience;

    ~TWineProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    bool Open()
    {
        if (const QString why = FInput.Open(); !why.isEmpty())
            return Fail(why);
        if (!FView.Open())
            return Fail(QStringLiteral("no X display"));
        FProgram = qEnvironmentVariable("CALORIMO_WINDOWS_PROBED");
        if (FProgram.isEmpty() || !QFileInfo(FProgram).isFile())
            return Fail(QStringLiteral("CALORIMO_WINDOWS_PROBED names no program (tools/test-windows sets it)"));
        if (qEnvironmentVariableIsEmpty("WINEPREFIX"))
            return Fail(QStringLiteral("WINEPREFIX names the Wine prefix (tools/test-windows sets it)"));
        // The program's windows in a Wine desktop of the screen's size: the
        // prefix's setting for every program of that file name.
        const QSize screen = FView.ScreenSize();
        const QString desktop = QStringLiteral("calorimo-tests");
        return SetRegistry(QStringLiteral("HKCU\\Software\\Wine\\AppDefaults\\%1\\Explorer")
                               .arg(QFileInfo(FProgram).fileName()),
                           QStringLiteral("Desktop"), desktop)
            && SetRegistry(QStringLiteral("HKCU\\Software\\Wine\\Explorer\\Desktops"), desktop,
                           QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    }

    // Starts the program in the Wine desktop and waits until its
    // converter is active with the focus in Celsius.
    bool Start()
    {
        FOutput.clear();
        FToken = 0;
        FState = {};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The desktop's QT_QPA_PLATFORM names the host's X11 plugin; the
        // program's Qt takes its own windows platform.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // English texts and the decimal point.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start(QStringLiteral(CALORIMO_SOURCE_DIR "/tools/wine-run"), {FProgram});
        if (!FProcess.waitForStarted())
            return Fail(QStringLiteral("tools/wine-run did not start"));
        if (!ReadAnswer(0, StartPatience))
            return Fail(QStringLiteral("the probe's first answer"));
        return WaitFor(
            [](const TProgramState &State) {
                return State.Active() == Converter && State.Focus() == u"Edit1"
                    && VisibleWindows(State, Converter) == 1;
            },
            QStringLiteral("the converter active with the focus in Celsius"), StartPatience);
    }

    // Ends the program as its window's close does; false if it did not end.
    bool Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return true;
        bool ok = Ask(QStringLiteral("quit"));
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(Patience)) {
            ok = Fail(QStringLiteral("the program ending"));
            FProcess.kill();
            FProcess.waitForFinished();
        }
        return ok;
    }

    // A request to the probe, answered with the state (State()).
    bool Ask(const QString &Request)
    {
        const quint32 token = ++FToken;
        FProcess.write(QByteArray::number(token) + ' ' + Request.toUtf8() + '\n');
        return ReadAnswer(token, Patience) || Fail(QStringLiteral("an answer to \"%1\"").arg(Request));
    }

    bool WaitFor(const std::function<bool(const TProgramState &)> &Condition, const QString &Expectation,
                 int Within = Patience)
    {
        const QDeadlineTimer deadline(Within);
        while (true) {
            if (!Ask(QStringLiteral("state")))
                return false;
            if (Condition(FState))
                return true;
            if (deadline.hasExpired())
                return Fail(Expectation);
            // Time for the program to take in what the X server sends it.
            QTest::qWait(10);
        }
    }

    const TProgramState &State() const { return FState; }

    void Tap(const char *Key)
    {
        Press(Key, true);
        Press(Key, false);
    }
    void Press(const char *Key, bool Down)
    {
        FInput.Key(FInput.Code(Key), Down);
        FInput.Sync();
    }
    void Chord(const char *Modifier, const char *Key)
    {
        Press(Modifier, true);
        Tap(Key);
        Press(Modifier, false);
    }
    void Click(QPoint Global)
    {
        FInput.MoveTo(Global);
        FInput.Button(true);
        FInput.Button(false);
        FInput.Sync();
    }

    TXServerView &View() { return FView; }

    bool Fail(const QString &Expectation)
    {
        FWhy = QStringLiteral("expected %1; the program showed: %2")
                   .arg(Expectation, QString::fromUtf8(QJsonDocument(FState.Json()).toJson(QJsonDocument::Compact)))
                   .toLocal8Bit();
        const QByteArray errors = FProcess.readAllStandardError().right(1500);
        if (!errors.isEmpty())
            FWhy += "; its last messages: " + errors;
        return false;
    }
    const char *Why() const { return FWhy.constData(); }

private:
    bool SetRegistry(const QString &Key, const QString &Name, const QString &Value)
    {
        QProcess reg;
        reg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reg.setStandardOutputFile(QProcess::nullDevice());
        reg.start(QStringLiteral(CALORIMO_SOURCE_DIR "/tools/wine-run"),
                  {QStringLiteral("reg"), QStringLiteral("add"), Key, QStringLiteral("/v"), Name,
                   QStringLiteral("/d"), Value, QStringLiteral("/f")});
        if (reg.waitForFinished(StartPatience) && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0)
            return true;
        return Fail(QStringLiteral("Wine's reg to set %1 of %2 to %3").arg(Name, Key, Value));
    }

    bool ReadAnswer(quint32 Token, int Within)
    {
        const QDeadlineTimer deadline(Within);
        const QByteArray head = "probe " + QByteArray::number(Token) + ' ';
        while (true) {
            for (qsizetype end = FOutput.indexOf('\n'); end >= 0; end = FOutput.indexOf('\n')) {
                const QByteArray line = FOutput.left(end).trimmed();
                FOutput.remove(0, end + 1);
                if (line.startsWith(head)) {
                    FState = TProgramState(QJsonDocument::fromJson(line.mid(head.size())).object());
                    return !FState.IsNull();
                }
            }
            if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning)
                return false;
            FProcess.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            FOutput += FProcess.readAllStandardOutput();
        }
    }

    TXTestInput FInput;
    TXServerView FView;
    QString FProgram;
    QProcess FProcess;
    QByteArray FOutput;
    quint32 FToken = 0;
    TProgramState FState;
    QByteArray FWhy;
};

class TestWindowsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsCentredWithZeroAnd32();
    void typingConverts_data();
    void typingConverts();
    void focusColourFollowsTheFocus();
    void pasteShowsOneBox_data();
    void pasteShowsOneBox();
    void aboutOpensScrollsAndCloses_data();
    void aboutOpensScrollsAndCloses();
    void blockedConverterGivesItsInputToAbout();

private:
    QRect ControlRect(const QString &Window, const QString &Control)
    {
        return ToRect(WindowJson(FWine.State(), Window)[u"rects"][Control]);
    }
    QPoint CentreOf(const QString &Window, const QString &Control)
    {
        return ToPoint(WindowJson(FWine.State(), Window)[u"controls"][Control]);
    }
    // The share of a field's inside (its frame left out) that the screen
    // shows in the focus colour.
    double SkyBlueShare(const char *Field)
    {
        const QList<unsigned> pixels = FWine.View().Pixels(ControlRect(Converter, QLatin1String(Field)).adjusted(3, 3, -3, -3));
        return pixels.isEmpty() ? -1 : double(pixels.count(SkyBlue)) / double(pixels.size());
    }
    [[nodiscard]] bool WaitForFields(const QString &Celsius, const QString &Fahrenheit)
    {
        return FWine.WaitFor(
            [&](const TProgramState &State) {
                return State.Celsius() == Celsius && State.Fahrenheit() == Fahrenheit;
            },
            QStringLiteral("Celsius \"%1\" and Fahrenheit \"%2\"").arg(Celsius, Fahrenheit));
    }
    [[nodiscard]] bool OpenAbout();

    TWineProgram FWine;
};

void TestWindowsDesktop::initTestCase()
{
    QVERIFY2(FWine.Open(), FWine.Why());
}

void TestWindowsDesktop::init()
{
    QVERIFY2(FWine.Start(), FWine.Why());
}

void TestWindowsDesktop::cleanup()
{
    QVERIFY2(FWine.Stop(), FWine.Why());
}

// The converter opens in the middle of the screen, by its frame as the
// program reckons it, with 0 and 32 in the fields.
void TestWindowsDesktop::startsCentredWithZeroAnd32()
{
    const TProgramState &state = FWine.State();
    QCOMPARE(state.Celsius(), QStringLiteral("0"));
    QCOMPARE(state.Fahrenheit(), QStringLiteral("32"));
    const std::optional<TProgramWindow> converter = state.Window(Converter);
    QVERIFY(converter);
    QString report;
    QVERIFY2(FrameCentred(*converter, report), qPrintable(report));
    // Wine draws the borders that Windows 10 keeps invisible (and Qt leaves
    // out of the frame): the whole window stands centred across, and lower
    // by no more than its bottom border.
    const QRect whole = ToRect(WindowJson(state, Converter)[u"windowRect"]);
    const QPointF off = QRectF(whole).center() - QRectF(converter->Screen).center();
    QVERIFY2(qAbs(off.x()) <= 0.5 && off.y() >= -0.5 && off.y() <= whole.bottom() - converter->Frame.bottom(),
             qPrintable(QStringLiteral("the window's rectangle %1,%2 %3x%4 is off centre by (%5, %6)")
                            .arg(whole.x()).arg(whole.y()).arg(whole.width()).arg(whole.height())
                            .arg(off.x()).arg(off.y())));
    QCOMPARE(WindowJson(state, Converter)[u"title"].toString(), ConverterCaption);
}

void TestWindowsDesktop::typingConverts_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("celsius");
    QTest::addColumn<QString>("fahrenheit");

    // The start's 0 is selected: the first key replaces it.
    QTest::newRow("37 in Celsius") << QStringList{"3", "7"} << "37" << "98.6";
    QTest::newRow("minus 40 in Celsius") << QStringList{"minus", "4", "0"} << "-40" << "-40";
    QTest::newRow("212 in Fahrenheit, after Tab") << QStringList{"Tab", "2", "1", "2"} << "100" << "212";
    QTest::newRow("a letter refused") << QStringList{"a", "5"} << "5" << "41";
}

void TestWindowsDesktop::typingConverts()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, celsius);
    QFETCH(QString, fahrenheit);

    for (const QString &key : keys)
        FWine.Tap(key.toLatin1().constData());
    QVERIFY2(WaitForFields(celsius, fahrenheit), FWine.Why());
    QVERIFY(FWine.State().Boxes().isEmpty());
}

// The field with the focus shows sky blue on the screen, the other its
// normal colour.
void TestWindowsDesktop::focusColourFollowsTheFocus()
{
    const auto shows = [this](double Celsius, double Fahrenheit) {
        return FWine.WaitFor(
            [&](const TProgramState &) {
                return (SkyBlueShare("Edit1") > 0.5) == (Celsius > 0.5)
                    && (SkyBlueShare("Edit2") > 0.5) == (Fahrenheit > 0.5);
            },
            QStringLiteral("sky blue in %1").arg(Celsius > 0.5 ? QStringLiteral("Celsius") : Fahrenheit > 0.5 ? QStringLiteral("Fahrenheit") : QStringLiteral("neither field")));
    };
    QVERIFY2(shows(1, 0), FWine.Why());
    FWine.Tap("Tab");
    QVERIFY2(shows(0, 1), FWine.Why());
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Edit2"));
    FWine.Tap("Tab");
    QVERIFY2(shows(0, 0), FWine.Why());
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Button1"));
    // A click into Celsius takes the focus and the colour back.
    FWine.Click(CentreOf(Converter, QStringLiteral("Edit1")));
    QVERIFY2(shows(1, 0), FWine.Why());
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Edit1"));
}

void TestWindowsDesktop::pasteShowsOneBox_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");

    QTest::newRow("abc") << "abc" << "'abc' is not a valid floating point value.";
    QTest::newRow("1E39 overflows") << "1E39" << "Floating point overflow.";
}

// Ctrl+V over the selected 0 pastes what another program put on the
// clipboard: one error box with the exact text and the application title as
// its caption; Enter closes it and the converter works on.
void TestWindowsDesktop::pasteShowsOneBox()
{
    QFETCH(QString, pasted);
    QFETCH(QString, error);

    QVERIFY2(FWine.Ask(QStringLiteral("copy ") + pasted), FWine.Why());
    FWine.Chord("Control_L", "v");
    QVERIFY2(FWine.WaitFor(
                 [](const TProgramState &State) {
                     return State.Active() == ErrorBox;
                 },
                 QStringLiteral("the error box active")),
             FWine.Why());
    const TProgramState shown = FWine.State();
    QCOMPARE(shown.Boxes(), QStringList{error});
    QCOMPARE(VisibleWindows(shown, ErrorBox), 1);
    QCOMPARE(WindowJson(shown, ErrorBox)[u"title"].toString(), ApplicationTitle);
    QCOMPARE(shown.Celsius(), pasted);
    QCOMPARE(shown.Fahrenheit(), QStringLiteral("32"));

    FWine.Tap("Return");
    QVERIFY2(FWine.WaitFor(
                 [](const TProgramState &State) {
                     return VisibleWindows(State, ErrorBox) == 0 && State.Active() == Converter;
                 },
                 QStringLiteral("the box closed, the converter active")),
             FWine.Why());
    QCOMPARE(FWine.State().Boxes(), QStringList{error});
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Edit1"));
    // Shift+Home selects the field's text (a key that changes nothing
    // reports nothing more); the digit typed over it converts.
    FWine.Chord("Shift_L", "Home");
    FWine.Tap("5");
    QVERIFY2(WaitForFields(QStringLiteral("5"), QStringLiteral("41")), FWine.Why());
    QCOMPARE(FWine.State().Boxes(), QStringList{error});
}

bool TestWindowsDesktop::OpenAbout()
{
    FWine.Click(CentreOf(Converter, QStringLiteral("Button1")));
    return FWine.WaitFor(
        [](const TProgramState &State) {
            return State.Active() == About && State.AboutShown() == 1 && State.Focus() == u"Button1"
                && VisibleWindows(State, About) == 1;
        },
        QStringLiteral("About shown and active, OK focused"));
}

void TestWindowsDesktop::aboutOpensScrollsAndCloses_data()
{
    QTest::addColumn<QString>("closing");

    QTest::newRow("OK clicked") << "OK";
    QTest::newRow("Enter") << "Return";
    QTest::newRow("keypad Enter") << "KP_Enter";
    QTest::newRow("the close box") << "close box";
}

// The About button's click opens About over the converter; the credits
// move on the screen; Escape closes nothing; OK, Enter and the title bar's
// close box close it, and the converter, active again, converts.
void TestWindowsDesktop::aboutOpensScrollsAndCloses()
{
    QFETCH(QString, closing);

    QVERIFY2(OpenAbout(), FWine.Why());
    const QRect credits = ControlRect(About, QStringLiteral("ScrollingCredits1"));
    QVERIFY(!credits.isEmpty());
    // Two changes of what the credits show: their text moving up.
    QList<unsigned> seen = FWine.View().Pixels(credits);
    for (int change = 1; change <= 2; ++change)
        QVERIFY2(FWine.WaitFor(
                     [&](const TProgramState &) {
                         const QList<unsigned> now = FWine.View().Pixels(credits);
                         if (now == seen)
                             return false;
                         seen = now;
                         return true;
                     },
                     QStringLiteral("the credits moving (change %1)").arg(change)),
                 FWine.Why());

    FWine.Tap("Escape");
    QVERIFY2(FWine.WaitFor([](const TProgramState &State) { return KeyReleases(State, Qt::Key_Escape) > 0; },
                           QStringLiteral("Escape taken")),
             FWine.Why());
    QCOMPARE(VisibleWindows(FWine.State(), About), 1);
    QCOMPARE(FWine.State().Active(), About);

    if (closing == u"OK") {
        FWine.Click(CentreOf(About, QStringLiteral("Button1")));
    } else if (closing == u"close box") {
        const QPoint closeBox = ToPoint(WindowJson(FWine.State(), About)[u"closeBox"]);
        QVERIFY2(!closeBox.isNull(), "About's frame has no close box");
        FWine.Click(closeBox);
    } else {
        FWine.Tap(closing.toLatin1().constData());
    }
    QVERIFY2(FWine.WaitFor(
                 [](const TProgramState &State) {
                     return VisibleWindows(State, About) == 0 && State.Active() == Converter;
                 },
                 QStringLiteral("About closed, the converter active")),
             FWine.Why());
    QCOMPARE(FWine.State().AboutShown(), 1);
    // The About button keeps the focus its click gave it; Tab goes on to
    // Celsius, selecting its text, and a key converts as before.
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Button1"));
    FWine.Tap("Tab");
    FWine.Tap("5");
    QVERIFY2(WaitForFields(QStringLiteral("5"), QStringLiteral("41")), FWine.Why());
    QCOMPARE(FWine.State().AboutShown(), 1);
    QVERIFY(FWine.State().Boxes().isEmpty());
}

// While About is up, Windows disables the converter: a click on it leaves
// About active, keys typed then go to About (Enter there closes it), and the
// fields keep what they showed.
void TestWindowsDesktop::blockedConverterGivesItsInputToAbout()
{
    FWine.Tap("2");
    FWine.Tap("5");
    QVERIFY2(WaitForFields(QStringLiteral("25"), QStringLiteral("77")), FWine.Why());
    QVERIFY2(OpenAbout(), FWine.Why());
    QVERIFY(!WindowJson(FWine.State(), Converter)[u"enabled"].toBool());

    const int releases = FWine.State().Json()[u"buttonReleases"].toInt();
    FWine.Click(CentreOf(Converter, QStringLiteral("Edit2")));
    QVERIFY2(FWine.WaitFor(
                 [releases](const TProgramState &State) {
                     return State.Json()[u"buttonReleases"].toInt() > releases;
                 },
                 QStringLiteral("the click on the converter taken")),
             FWine.Why());
    FWine.Tap("9");
    QVERIFY2(FWine.WaitFor([](const TProgramState &State) { return KeyReleases(State, Qt::Key_9) > 0; },
                           QStringLiteral("the 9 taken")),
             FWine.Why());
    QCOMPARE(FWine.State().Active(), About);
    QCOMPARE(FWine.State().Focus(), QStringLiteral("Button1"));
    QCOMPARE(VisibleWindows(FWine.State(), About), 1);

    FWine.Tap("Return");
    QVERIFY2(FWine.WaitFor(
                 [](const TProgramState &State) {
                     return VisibleWindows(State, About) == 0 && State.Active() == Converter;
                 },
                 QStringLiteral("About closed by Enter, the converter active")),
             FWine.Why());
    QCOMPARE(FWine.State().Celsius(), QStringLiteral("25"));
    QCOMPARE(FWine.State().Fahrenheit(), QStringLiteral("77"));
    QCOMPARE(FWine.State().AboutShown(), 1);
}

QTEST_GUILESS_MAIN(TestWindowsDesktop)
#include "tst_windows_desktop.moc"
