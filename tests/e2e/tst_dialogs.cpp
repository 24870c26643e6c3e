// The program's dialogs and windows on a real X11 desktop, where a window
// manager (or none), other clients and monitors of different density do to
// them what the offscreen platform cannot: destroy a dialog's
// window, leave the program without anyone to hand it the keyboard, move the
// converter to a monitor of twice the density. Every case ends with the
// converter converting what is typed, so that no user is ever left with a
// window that takes nothing.
//
// ctest runs this program three times through tools/with-desktop: with
// openbox, without a window manager (tst_dialogs_no_window_manager) and with
// the screen split into a plain and a dense monitor
// (tst_dialogs_two_monitors); a case that needs another desktop skips.

#include "DesktopSession.h"
#include "XServerView.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QTest>

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogsBelongToTheConverter_data();
    void dialogsBelongToTheConverter();
    void dialogDestroyedByAnotherClient_data();
    void dialogDestroyedByAnotherClient();
    void converterDestroyedByAnotherClient_data();
    void converterDestroyedByAnotherClient();
    void closeOfTheConverterBringsTheDialogBack_data();
    void closeOfTheConverterBringsTheDialogBack();
    void dialogMinimisedComesBack_data();
    void dialogMinimisedComesBack();
    void startsWithTheKeyboardWithoutAWindowManager();
    void convertersSizeFollowsTheMonitorsDensity();

private:
    // Opens the dialog named Dialog (the About window by its button, the
    // error box by a key typed after unreadable text) and waits until it is
    // active; returns its X window, 0 on failure.
    unsigned long OpenDialog(const QString &Dialog);
    // Tab until the focus is on Control (an object name of the converter's).
    [[nodiscard]] bool FocusOn(const QString &Control);
    // Typing into Celsius converts into Fahrenheit: "12" gives "53.6".
    [[nodiscard]] bool ConverterWorksOn();
    // Whether the window manager runs; a case that needs the other desktop
    // skips.
    bool FWindowManager = false;
    bool FTwoMonitors = false;

    TDesktopSession FDesktop;
    TXServerView FServer;
};

void TestDialogs::initTestCase()
{
    QVERIFY2(FDesktop.Open(), FDesktop.Why());
    QVERIFY2(FServer.Open(), "no X display (start the test through tools/with-desktop)");
    FWindowManager = FDesktop.WindowManagerRuns();
    FTwoMonitors = qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
}

void TestDialogs::init()
{
    // Without a window manager the start itself is what is tried.
    if (FWindowManager) {
        QVERIFY2(FDesktop.Start(), FDesktop.Why());
    } else {
        QVERIFY2(FDesktop.Launch(), FDesktop.Why());
        QVERIFY2(FDesktop.WaitFor(
                     [](const TProgramState &State) {
                         return State.Active() == Converter && State.Focus() == u"Edit1";
                     },
                     QStringLiteral("the converter active with the focus in Celsius")),
                 FDesktop.Why());
    }
}

void TestDialogs::cleanup()
{
    QVERIFY2(FDesktop.Stop(), FDesktop.Why());
}

unsigned long TestDialogs::OpenDialog(const QString &Dialog)
{
    if (Dialog == About) {
        // Space on the About button, which the keyboard reaches on a monitor
        // of any density.
        if (!FocusOn(QStringLiteral("Button1")))
            return 0;
        FDesktop.Tap("space");
    } else {
        if (!FocusOn(QStringLiteral("Edit1")))
            return 0;
        // Unreadable text in Celsius (as a paste leaves it) and a key typed
        // after it: the live conversion fails.
        if (!FDesktop.Command(QStringLiteral("settext Edit1 abc")))
            return 0;
        FDesktop.Tap("5");
    }
    if (!FDesktop.WaitForActive(Dialog))
        return 0;
    const std::optional<TProgramWindow> window = FDesktop.State().Window(Dialog);
    return window ? window->Id : 0;
}

bool TestDialogs::FocusOn(const QString &Control)
{
    for (int tabs = 0; tabs < 3; ++tabs) {
        if (!FDesktop.Flush())
            return false;
        if (FDesktop.State().Focus() == Control)
            return true;
        FDesktop.Tap("Tab");
    }
    return FDesktop.WaitFor([&Control](const TProgramState &State) { return State.Focus() == Control; },
                            QStringLiteral("the focus on %1 by Tab").arg(Control));
}

bool TestDialogs::ConverterWorksOn()
{
    if (!FDesktop.WaitFor(
            [this](const TProgramState &State) {
                const std::optional<TProgramWindow> converter = State.Window(Converter);
                return converter && !converter->Minimised && FDesktop.Input().Viewable(converter->Id)
                    && !State.Window(About) && !State.Window(ErrorBox);
            },
            QStringLiteral("the converter alone on the screen")))
        return false;
    // The program asks for the keyboard back, but the window manager has the
    // last word (openbox, having restored or lost a window, at times gives
    // it to nobody): then the user clicks the converter, which must take it.
    if (FDesktop.State().Active() != Converter
        && !FDesktop.Click(FDesktop.CentreOf(Converter, QStringLiteral("Label1"))))
        return false;
    if (!FDesktop.WaitForActive(Converter))
        return false;
    // Whatever is in Celsius, and wherever the focus came back to, goes: a
    // number to leave it with, then nothing to type into.
    if (!FDesktop.Command(QStringLiteral("settext Edit1 0")) || !FocusOn(QStringLiteral("Edit1"))
        || !FDesktop.Command(QStringLiteral("settext Edit1 ")))
        return false;
    FDesktop.Tap("1");
    FDesktop.Tap("2");
    return FDesktop.WaitFor(
        [](const TProgramState &State) {
            return State.Celsius() == u"12" && State.Fahrenheit() == u"53.6";
        },
        QStringLiteral("12 typed into Celsius showing 53.6 in Fahrenheit"));
}

void TestDialogs::dialogsBelongToTheConverter_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About window") << About;
    QTest::newRow("error box") << ErrorBox;
}

// Each dialog is transient for the converter's own window (not for the
// application's group), so that the window manager keeps it over the
// converter and minimises them together.
void TestDialogs::dialogsBelongToTheConverter()
{
    QFETCH(QString, dialog);
    if (!FWindowManager)
        QSKIP("the window manager's part: runs with openbox");
    const unsigned long window = OpenDialog(dialog);
    QVERIFY2(window != 0, FDesktop.Why());
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY(converter);
    QCOMPARE(FServer.TransientFor(window), converter->Id);
    FDesktop.Tap("Return");
    QVERIFY2(ConverterWorksOn(), FDesktop.Why());
}

void TestDialogs::dialogDestroyedByAnotherClient_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About window") << About;
    QTest::newRow("error box") << ErrorBox;
}

// Another client destroys the dialog's window (xdotool windowclose): the
// dialog ends as if closed by its button, the converter converts again, and
// Alt+F4 still closes it, which ends the program.
void TestDialogs::dialogDestroyedByAnotherClient()
{
    QFETCH(QString, dialog);
    const unsigned long window = OpenDialog(dialog);
    QVERIFY2(window != 0, FDesktop.Why());
    FDesktop.Input().DestroyWindow(window);
    QVERIFY2(FDesktop.WaitFor(
                 [&dialog](const TProgramState &State) { return !State.Window(dialog); },
                 QStringLiteral("%1 gone").arg(dialog)),
             FDesktop.Why());
    QVERIFY2(ConverterWorksOn(), FDesktop.Why());

    if (!FWindowManager)
        return;
    // The window manager's close key.
    FDesktop.Down("Alt_L");
    FDesktop.Tap("F4");
    FDesktop.Up("Alt_L");
    QVERIFY2(QTest::qWaitFor([this] { return !FDesktop.Running(); }, TDesktopSession::Patience),
             "Alt+F4 did not end the program");
}

void TestDialogs::converterDestroyedByAnotherClient_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("nothing else up") << QString();
    QTest::newRow("About window up") << About;
    QTest::newRow("error box up") << ErrorBox;
}

// Regression: another client destroying the converter's window (xdotool
// windowclose) left the process running for good with no window, and with
// About up, About stayed and the windowless process outlived its OK. The
// program ends, as a close of the converter ends it, with status 0.
void TestDialogs::converterDestroyedByAnotherClient()
{
    QFETCH(QString, dialog);
    if (!dialog.isEmpty())
        QVERIFY2(OpenDialog(dialog) != 0, FDesktop.Why());
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY(converter);
    FDesktop.Input().DestroyWindow(converter->Id);
    QVERIFY2(QTest::qWaitFor([this] { return !FDesktop.Running(); }, TDesktopSession::Patience),
             "the program outlived its converter's window");
}

void TestDialogs::closeOfTheConverterBringsTheDialogBack_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About window") << About;
    QTest::newRow("error box") << ErrorBox;
}

// While a dialog is up, a request to close the converter (a task bar's
// close, while another application has the keyboard) closes nothing and
// brings the dialog to the front with the keyboard, where it used to do
// nothing at all on X11: Qt drops the close of a blocked window.
void TestDialogs::closeOfTheConverterBringsTheDialogBack()
{
    QFETCH(QString, dialog);
    if (!FWindowManager)
        QSKIP("the window manager hands the keyboard on: runs with openbox");
    QVERIFY2(OpenDialog(dialog) != 0, FDesktop.Why());
    QVERIFY2(FDesktop.ToAnotherApplication(), FDesktop.Why());
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY(converter);
    FDesktop.Input().AskToClose(converter->Id);
    QVERIFY2(FDesktop.WaitForActive(dialog), FDesktop.Why());
    QVERIFY(FDesktop.Running());
    FDesktop.Tap("Return");
    QVERIFY2(FDesktop.WaitFor(
                 [&dialog](const TProgramState &State) { return !State.Window(dialog); },
                 QStringLiteral("%1 closed by Return").arg(dialog)),
             FDesktop.Why());
    // The converter has the keyboard back from the dialog; the other
    // application's window goes at the end.
    QVERIFY2(ConverterWorksOn(), FDesktop.Why());
}

void TestDialogs::dialogMinimisedComesBack_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About window") << About;
    QTest::newRow("error box") << ErrorBox;
}

// The window manager minimises the dialog (as its frame's button does, which
// openbox shows even to a dialog that asks for none) and, since the dialog is
// the converter's, the converter with it: both come back, the dialog in
// front with the keyboard, so that its own key answers it and the converter
// converts again.
void TestDialogs::dialogMinimisedComesBack()
{
    QFETCH(QString, dialog);
    if (!FWindowManager)
        QSKIP("the window manager's part: runs with openbox");
    const unsigned long window = OpenDialog(dialog);
    QVERIFY2(window != 0, FDesktop.Why());
    QVERIFY(FDesktop.Input().Iconify(window));
    QVERIFY2(FDesktop.WaitFor(
                 [&dialog](const TProgramState &State) {
                     return (dialog == About ? State.AboutMinimised() : State.BoxesMinimised())
                                + State.ConverterMinimised()
                            > 0;
                 },
                 QStringLiteral("the window manager minimising %1").arg(dialog)),
             FDesktop.Why());
    // Back once the window manager has mapped both again and the X server
    // gives the keyboard to the dialog: a key typed before that goes where
    // the window manager had put the focus meanwhile (its own window, while
    // it restores the pair) and is lost, as a person's would be.
    QVERIFY2(FDesktop.WaitFor(
                 [this, window](const TProgramState &State) {
                     for (const TProgramWindow &shown : State.Windows())
                         if (shown.Minimised || !FDesktop.Input().Viewable(shown.Id))
                             return false;
                     return State.Windows().size() == 2 && State.Window(Converter)
                         && FDesktop.Input().KeyboardFocus() == window;
                 },
                 QStringLiteral("%1 and the converter back on the screen, %1 with the keyboard").arg(dialog)),
             FDesktop.Why());
    QVERIFY2(FDesktop.WaitForActive(dialog), FDesktop.Why());
    FDesktop.Tap("Return");
    QVERIFY2(FDesktop.WaitFor(
                 [&dialog](const TProgramState &State) { return !State.Window(dialog); },
                 QStringLiteral("%1 closed by Return").arg(dialog)),
             FDesktop.Why());
    QVERIFY2(ConverterWorksOn(), FDesktop.Why());
}

// Nobody frames, places or activates the windows: the converter takes the
// keyboard itself, Celsius has the focus, and typed keys convert, with the
// pointer anywhere.
void TestDialogs::startsWithTheKeyboardWithoutAWindowManager()
{
    if (FWindowManager)
        QSKIP("without a window manager: runs as tst_dialogs_no_window_manager");
    QVERIFY2(FDesktop.WaitFor(
                 [](const TProgramState &State) {
                     return State.Active() == Converter && State.Focus() == u"Edit1";
                 },
                 QStringLiteral("the converter active with the focus in Celsius")),
             FDesktop.Why());
    FDesktop.Tap("1");
    FDesktop.Tap("2");
    QVERIFY2(FDesktop.WaitFor(
                 [](const TProgramState &State) {
                     return State.Celsius() == u"12" && State.Fahrenheit() == u"53.6";
                 },
                 QStringLiteral("12 typed at start showing 53.6 in Fahrenheit")),
             FDesktop.Why());
}

// The converter moved to the monitor of twice the density keeps its size in
// logical pixels, twice its device pixels there, and converts what is typed;
// the About window opened from it there is whole and sharp; moved back, the
// converter shrinks back, and About opens at the plain density again.
void TestDialogs::convertersSizeFollowsTheMonitorsDensity()
{
    if (!FTwoMonitors)
        QSKIP("needs two monitors of different density: runs as tst_dialogs_two_monitors");
    const std::optional<TProgramWindow> start = FDesktop.State().Window(Converter);
    QVERIFY(start);
    QCOMPARE(start->DevicePixelRatio, 1.0);
    QCOMPARE(FServer.Size(start->Id), QSize(345, 129));

    // What was last seen of a window: its scale, its logical size and its
    // size in device pixels.
    QString seen;
    const auto sized = [this, &seen](const TProgramState &State, const QString &Name, QSize Logical,
                                     double Ratio) {
        const std::optional<TProgramWindow> window = State.Window(Name);
        if (!window)
            return false;
        const QSize device = FServer.Size(window->Id);
        seen = QStringLiteral("%1 at scale %2, %3 x %4, %5 x %6 device pixels")
                   .arg(Name)
                   .arg(window->DevicePixelRatio)
                   .arg(window->Client.width())
                   .arg(window->Client.height())
                   .arg(device.width())
                   .arg(device.height());
        return window->DevicePixelRatio == Ratio && window->Client.size() == Logical
            && device == Logical * Ratio;
    };
    // Wholly on the dense monitor (x 800 to 2400), and back on the plain one.
    for (const auto &step : {std::pair{QPoint(1200, 300), 2.0}, std::pair{QPoint(200, 300), 1.0}}) {
        // Named copies, which the waits' conditions can capture.
        const QPoint at = step.first;
        const double ratio = step.second;
        FServer.Move(start->Id, at);
        QVERIFY2(FDesktop.WaitFor(
                     [&, ratio](const TProgramState &State) {
                         return sized(State, Converter, QSize(345, 129), ratio);
                     },
                     QStringLiteral("the converter 345 x 129 at scale %1").arg(ratio)),
                 qPrintable(QString::fromLocal8Bit(FDesktop.Why()) + QStringLiteral("; ") + seen));
        QVERIFY2(ConverterWorksOn(), FDesktop.Why());

        // The About window opened from there: on the same monitor, whole,
        // and with its 170-pixel picture drawn from the rendering made for
        // that density (340 device pixels on the dense one), not blown up.
        QVERIFY2(OpenDialog(About) != 0, FDesktop.Why());
        const QSize picture = QSize(170, 170) * ratio;
        QVERIFY2(FDesktop.WaitFor(
                     [&, ratio](const TProgramState &State) {
                         const std::optional<TProgramWindow> about = State.Window(About);
                         return sized(State, About, QSize(497, 217), ratio) && about->Framed
                             && about->Picture(QStringLiteral("Image1")) == picture;
                     },
                     QStringLiteral("the About window 497 x 217 at scale %1, its picture %2 x %3")
                         .arg(ratio)
                         .arg(picture.width())
                         .arg(picture.height())),
                 qPrintable(QString::fromLocal8Bit(FDesktop.Why()) + QStringLiteral("; ") + seen));
        // Sized for that monitor from the start: a window made at one density
        // and placed on a monitor of the other flips between the two sizes
        // while the window manager frames it, and may stay at the wrong one.
        QCOMPARE(FDesktop.State().AboutMisfitted(), 0);
        FDesktop.Tap("Return");
        QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    }
}

QTEST_GUILESS_MAIN(TestDialogs)

#include "tst_dialogs.moc"
