// The program on a real X11 desktop (Xvfb with openbox, started by
// tools/with-desktop): held keys that repeat, keys that overlap a focus
// change, keys that queue up while the program is busy, the primary
// selection, and what the window manager does to the windows. The offscreen
// platform has none of these.
//
// Each case starts the program afresh through its own start (DesktopSession.h)
// and plays the user through XTest from this process, on the test's main
// thread.

#include "DesktopSession.h"

#include <QScopeGuard>
#include <QTest>


class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsCentredByItsFrame();
    void heldKeyArrivesAsOnePressRepeatsAndOneRelease();
    void keyReleasedInAnotherApplicationPressesAgain();
    void digitHeldOverAFocusChange_data();
    void digitHeldOverAFocusChange();
    void minusHeldAfterFiveReportsOnceAtTheRelease();
    void enterHeldOnTheAboutButtonOpensItOnce();
    void enterHeldInTheAboutWindowClosesItOnce();
    void keysQueuedWhileBusyOpenOneErrorBox();
    void aboutWindowMinimisedComesBack();
    void middleClickPastesTheSelectionIntoTheOtherField();

private:
    // The centre of a control of the converter, named as in its layout.
    QPoint CentreOf(const char *Control)
    {
        return FDesktop.CentreOf(Converter, QLatin1String(Control));
    }
    // Whether the fields show Celsius and Fahrenheit, and no error box has
    // been shown.
    [[nodiscard]] bool WaitForFields(const QString &Celsius, const QString &Fahrenheit)
    {
        return FDesktop.WaitFor(
            [&](const TProgramState &State) {
                return State.Celsius() == Celsius && State.Fahrenheit() == Fahrenheit
                    && State.Boxes().isEmpty();
            },
            QStringLiteral("Celsius \"%1\" and Fahrenheit \"%2\", no error box").arg(Celsius, Fahrenheit));
    }
    [[nodiscard]] bool WaitForRepeats(const char *Key, int Count)
    {
        const unsigned code = FDesktop.Input().Code(Key);
        return FDesktop.WaitFor(
            [code, Count](const TProgramState &State) { return State.Keys(code).Repeats >= Count; },
            QStringLiteral("%1 repeats of the held %2").arg(Count).arg(QLatin1String(Key)));
    }

    TDesktopSession FDesktop;
};

void TestDesktop::initTestCase()
{
    QVERIFY2(FDesktop.Open(), FDesktop.Why());
    QVERIFY2(FDesktop.WindowManagerRuns(), "no window manager runs (start the test through tools/with-desktop)");
}

void TestDesktop::init()
{
    // The start position's own case waits for it itself.
    if (QTest::currentTestFunction() == QByteArrayLiteral("startsCentredByItsFrame"))
        QVERIFY2(FDesktop.Launch(), FDesktop.Why());
    else
        QVERIFY2(FDesktop.Start(), FDesktop.Why());
}

void TestDesktop::cleanup()
{
    QVERIFY2(FDesktop.Stop(), FDesktop.Why());
}

// The window the program opens at start: its frame, title bar included,
// stands in the middle of the screen once the window manager has framed it,
// and stays there.
void TestDesktop::startsCentredByItsFrame()
{
    QString report;
    QVERIFY2(FDesktop.WaitFor(
                 [&report](const TProgramState &State) {
                     const std::optional<TProgramWindow> converter = State.Window(Converter);
                     return converter && converter->Framed && FrameCentred(*converter, report);
                 },
                 QStringLiteral("the converter centred by its frame")),
             qPrintable(QString::fromLocal8Bit(FDesktop.Why()) + QStringLiteral("; ") + report));
    // And there it stays, with the keyboard.
    QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY2(converter && FrameCentred(*converter, report), qPrintable(report));
}

// The platform's part of a held key: the X server sends no release until the
// key goes up, and every press after the first reaches the window flagged as
// a repeat, also while the program is busy.
void TestDesktop::heldKeyArrivesAsOnePressRepeatsAndOneRelease()
{
    const unsigned code = FDesktop.Input().Code("Right");
    FDesktop.Down("Right");
    QVERIFY2(WaitForRepeats("Right", 3), FDesktop.Why());
    // Busy for a moment while the key goes on repeating.
    QVERIFY2(FDesktop.Command(QStringLiteral("busy 300")), FDesktop.Why());
    FDesktop.Up("Right");
    QVERIFY2(FDesktop.WaitFor([code](const TProgramState &State) { return State.Keys(code).Releases > 0; },
                              QStringLiteral("the release of the held key")),
             FDesktop.Why());
    const TProgramState::TKeyCount count = FDesktop.State().Keys(code);
    const QByteArray counted = QStringLiteral("%1 presses, %2 repeats, %3 releases, %4 repeat releases")
                                   .arg(count.Presses)
                                   .arg(count.Repeats)
                                   .arg(count.Releases)
                                   .arg(count.RepeatReleases)
                                   .toLocal8Bit();
    QVERIFY2(count.Presses == 1 && count.Repeats >= 3 && count.Releases == 1 && count.RepeatReleases == 0,
             ("expected one press, repeats and one release (detectable auto-repeat), the program got "
              + counted)
                 .constData());
}

// A key pressed here and released while another application has the
// keyboard: the program never sees the release, and its next press here is a
// press, not a repeat.
void TestDesktop::keyReleasedInAnotherApplicationPressesAgain()
{
    const unsigned code = FDesktop.Input().Code("Right");
    FDesktop.Input().SetAutoRepeat(code, false);
    const auto repeatAgain = qScopeGuard([this, code] { FDesktop.Input().SetAutoRepeat(code, true); });
    FDesktop.Down("Right");
    QVERIFY2(FDesktop.ToAnotherApplication(), FDesktop.Why());
    FDesktop.Up("Right");
    QVERIFY2(FDesktop.BackFromAnotherApplication(), FDesktop.Why());
    FDesktop.Tap("Right");
    QVERIFY2(FDesktop.WaitFor([code](const TProgramState &State) { return State.Keys(code).Releases > 0; },
                              QStringLiteral("the release of the second press")),
             FDesktop.Why());
    const TProgramState::TKeyCount count = FDesktop.State().Keys(code);
    QVERIFY2(count.Presses == 2 && count.Repeats == 0 && count.Releases == 1,
             qPrintable(QStringLiteral("expected two presses, no repeat and one release; the program got "
                                       "%1 presses, %2 repeats, %3 releases")
                            .arg(count.Presses)
                            .arg(count.Repeats)
                            .arg(count.Releases)));
}

void TestDesktop::digitHeldOverAFocusChange_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("Tab pressed, the digit released, Tab released") << "Tab";
    QTest::newRow("a click into Fahrenheit") << "Fahrenheit";
    QTest::newRow("a click on About") << "About";
    QTest::newRow("another application taking the keyboard") << "another application";
}

// Celsius all selected, 3 pressed, the focus moved on while 3 is still down,
// 3 released in the next field or window: 3 was converted before Celsius was
// left, and the late release converts nothing twice.
void TestDesktop::digitHeldOverAFocusChange()
{
    QFETCH(QString, over);
    const QPoint fahrenheit = CentreOf("Edit2");
    const QPoint about = CentreOf("Button1");
    const auto converted = [](const TProgramState &State) {
        return State.Celsius() == u"3" && State.Fahrenheit() == u"37.4";
    };

    // Held as long as the focus takes to move, without repeating meanwhile.
    const unsigned three = FDesktop.Input().Code("3");
    FDesktop.Input().SetAutoRepeat(three, false);
    const auto repeatAgain = qScopeGuard([this, three] { FDesktop.Input().SetAutoRepeat(three, true); });

    FDesktop.Down("3");
    if (over == QLatin1String("Tab")) {
        FDesktop.Down("Tab");
        FDesktop.Up("3");
        FDesktop.Up("Tab");
    } else if (over == QLatin1String("Fahrenheit")) {
        QVERIFY2(FDesktop.Click(fahrenheit), FDesktop.Why());
        QVERIFY2(FDesktop.WaitFor([](const TProgramState &State) { return State.Focus() == u"Edit2"; },
                                  QStringLiteral("the focus in Fahrenheit")),
                 FDesktop.Why());
        FDesktop.Up("3");
    } else if (over == QLatin1String("another application")) {
        QVERIFY2(FDesktop.ToAnotherApplication(), FDesktop.Why());
        QVERIFY2(converted(FDesktop.State()),
                 qPrintable("the converter was left with " + FDesktop.State().Describe()));
        FDesktop.Up("3");
        QVERIFY2(FDesktop.BackFromAnotherApplication(), FDesktop.Why());
    } else {
        QVERIFY2(FDesktop.Click(about), FDesktop.Why());
        QVERIFY2(FDesktop.WaitForActive(About), FDesktop.Why());
        QVERIFY2(converted(FDesktop.State()),
                 qPrintable("the About window opened over " + FDesktop.State().Describe()));
        FDesktop.Up("3");
        QVERIFY2(FDesktop.Flush(), FDesktop.Why());
        FDesktop.Tap("Return");
        QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    }
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("3"), QStringLiteral("37.4")), FDesktop.Why());
}

// The minus held after 5 fills the field to its limit and is one keystroke:
// no error while it is down, one error for the text it leaves at its release.
void TestDesktop::minusHeldAfterFiveReportsOnceAtTheRelease()
{
    FDesktop.Tap("5");
    FDesktop.Down("minus");
    QVERIFY2(FDesktop.WaitFor([](const TProgramState &State) { return State.Celsius() == u"5---------"; },
                              QStringLiteral("the held minus filling Celsius to 5---------")),
             FDesktop.Why());
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    QVERIFY2(FDesktop.State().Boxes().isEmpty(),
             qPrintable("an error box opened while the minus was still down: " + FDesktop.State().Describe()));

    FDesktop.Up("minus");
    QVERIFY2(FDesktop.WaitForActive(ErrorBox), FDesktop.Why());
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    const TProgramState state = FDesktop.State();
    QVERIFY2(state.Boxes() == QStringList(QStringLiteral("'5--------' is not a valid floating point value."))
                 && state.Celsius() == u"5--------" && state.Fahrenheit() == u"41",
             qPrintable("expected one box for '5--------' with Fahrenheit 41; the program showed: "
                        + state.Describe()));

    // The Enter that closes the box is no keystroke in the field.
    FDesktop.Tap("Return");
    QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    QVERIFY2(FDesktop.State().Boxes().size() == 1, qPrintable(FDesktop.State().Describe()));
}

// Enter held on the focused About button opens the About window once; its
// repeats reach the OK button and do not click it, nor does its release.
void TestDesktop::enterHeldOnTheAboutButtonOpensItOnce()
{
    FDesktop.Tap("Tab");
    FDesktop.Tap("Tab");
    QVERIFY2(FDesktop.WaitFor([](const TProgramState &State) { return State.Focus() == u"Button1"; },
                              QStringLiteral("the focus on the About button after two Tabs")),
             FDesktop.Why());

    FDesktop.Down("Return");
    QVERIFY2(FDesktop.WaitForActive(About), FDesktop.Why());
    QVERIFY2(WaitForRepeats("Return", 5), FDesktop.Why());
    FDesktop.Up("Return");
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    const TProgramState state = FDesktop.State();
    QVERIFY2(state.AboutShown() == 1 && state.Active() == About,
             qPrintable("expected the About window shown once and still open; the program showed: "
                        + state.Describe()));
}

// Enter held in the About window closes it once; the repeats that follow
// reach the converter's About button, which does not open it again.
void TestDesktop::enterHeldInTheAboutWindowClosesItOnce()
{
    QVERIFY2(FDesktop.Click(CentreOf("Button1")), FDesktop.Why());
    QVERIFY2(FDesktop.WaitForActive(About), FDesktop.Why());

    const unsigned enter = FDesktop.Input().Code("Return");
    FDesktop.Down("Return");
    QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    const int before = FDesktop.State().Keys(enter).Repeats;
    QVERIFY2(WaitForRepeats("Return", before + 5), FDesktop.Why());
    FDesktop.Up("Return");
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    const TProgramState state = FDesktop.State();
    QVERIFY2(state.AboutShown() == 1 && state.Active() == Converter,
             qPrintable("expected the About window shown once and closed; the program showed: "
                        + state.Describe()));
}

// The program busy while the user types 5 and Tab into a field holding abc:
// one error box, and the keys after the error go to it.
void TestDesktop::keysQueuedWhileBusyOpenOneErrorBox()
{
    QVERIFY2(FDesktop.Command(QStringLiteral("settext Edit1 abc")), FDesktop.Why());
    QVERIFY2(FDesktop.Block(), FDesktop.Why());
    TXTestInput &input = FDesktop.Input();
    for (const char *key : {"5", "Tab"}) {
        input.Key(input.Code(key), true);
        input.Key(input.Code(key), false);
    }
    input.Sync();
    FDesktop.Release();

    QVERIFY2(FDesktop.WaitForActive(ErrorBox), FDesktop.Why());
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    QVERIFY2(FDesktop.State().Boxes() == QStringList(QStringLiteral("'abc5' is not a valid floating point value.")),
             qPrintable("expected one box for 'abc5'; the program showed: " + FDesktop.State().Describe()));

    FDesktop.Tap("Return");
    QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    QVERIFY2(FDesktop.Flush(), FDesktop.Why());
    QVERIFY2(FDesktop.State().Boxes().size() == 1, qPrintable(FDesktop.State().Describe()));
}

// The window manager minimises the About window (its title bar has the button
// whatever the window asks for): it comes back at once, so the converter
// behind it is never left waiting for a window nobody sees.
void TestDesktop::aboutWindowMinimisedComesBack()
{
    QVERIFY2(FDesktop.Click(CentreOf("Button1")), FDesktop.Why());
    QVERIFY2(FDesktop.WaitForActive(About), FDesktop.Why());
    // Placed by a guess of its frame at first, centred once it is framed.
    QString report;
    QVERIFY2(FDesktop.WaitFor(
                 [&report](const TProgramState &State) {
                     const std::optional<TProgramWindow> about = State.Window(About);
                     return about && about->Framed && FrameCentred(*about, report);
                 },
                 QStringLiteral("the About window centred by its frame")),
             qPrintable(QString::fromLocal8Bit(FDesktop.Why()) + QStringLiteral("; ") + report));

    const unsigned long about = FDesktop.State().Window(About)->Id;
    QVERIFY(FDesktop.Input().Iconify(about));
    QVERIFY2(FDesktop.WaitFor([](const TProgramState &State) {
                                  return State.AboutMinimised() + State.ConverterMinimised() > 0;
                              },
                              QStringLiteral("the window manager minimising the About window")),
             FDesktop.Why());
    QVERIFY2(FDesktop.WaitFor(
                 [this, about](const TProgramState &State) {
                     const std::optional<TProgramWindow> window = State.Window(About);
                     return window && !window->Minimised && FDesktop.Input().Viewable(about);
                 },
                 QStringLiteral("the minimised About window back on the screen")),
             FDesktop.Why());
    QVERIFY2(FDesktop.WaitForActive(About), FDesktop.Why());

    // Closed with Enter; the converter takes keys again.
    FDesktop.Tap("Return");
    QVERIFY2(FDesktop.WaitForActive(Converter), FDesktop.Why());
    FDesktop.Tap("Tab");
    FDesktop.Tap("5");
    QVERIFY2(WaitForFields(QStringLiteral("5"), QStringLiteral("41")), FDesktop.Why());
}

// A middle click into Fahrenheit while Celsius has the focus: the text
// selected in another application lands where the click points, in the
// field it focuses, and Celsius shows its conversion.
void TestDesktop::middleClickPastesTheSelectionIntoTheOtherField()
{
    FDesktop.SetPrimarySelection("-40");
    QVERIFY2(FDesktop.Click(CentreOf("Edit2"), 2), FDesktop.Why());
    QVERIFY2(FDesktop.WaitFor([](const TProgramState &State) { return State.Focus() == u"Edit2"; },
                              QStringLiteral("the focus in Fahrenheit")),
             FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("-40"), QStringLiteral("-40")), FDesktop.Why());

    // Once more, at the end of the text.
    FDesktop.SetPrimarySelection("1");
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY(converter);
    // Near the right end of the field, whose text stands right-aligned.
    const QPoint end = converter->Centre(QStringLiteral("Edit2")) + QPoint(55, 0);
    QVERIFY2(FDesktop.Click(end, 2), FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("-240.56"), QStringLiteral("-401")), FDesktop.Why());
}

QTEST_GUILESS_MAIN(TestDesktop)

#include "tst_desktop.moc"
