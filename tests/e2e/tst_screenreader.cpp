// What a blind user hears: the program on a desktop with the Orca screen
// reader listening (tools/with-screen-reader), the keys typed through XTest as
// a person types them, and what Orca said read from its log (SpokenLog.h).
// The offscreen tests see the accessibility events the program sends; this
// one hears what a real screen reader makes of them through Qt's AT-SPI
// bridge.
//
// Orca runs for the whole test; each case starts the program afresh and waits
// until Orca has said where the focus is. Orca's keys are those of its
// desktop layout: KP_Enter where am I, KP_Up the current line of flat review,
// KP_Page_Up the next line, Insert+KP_Home the top of the window.

#include "DesktopSession.h"
#include "SpokenLog.h"

#include <QRegularExpression>
#include <QTest>

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startSaysTheWindowAndTheField();
    void typedDigitsSpeakEachResultOnce();
    void pasteAndUndoSpeakTheirResults();
    void minusRuleSpeaksTheRewrittenField();
    void separatorSpeaksWhatTheFieldHolds();
    void eachValueSpokenOnceWhole();
    void flatReviewReachesBothFieldsAndTheButton();
    void aboutWindowReadsItsCreditLines();

private:
    // Types the keys, each once the program has handled the one before.
    [[nodiscard]] bool Type(std::initializer_list<const char *> Keys)
    {
        for (const char *Key : Keys) {
            FDesktop.Tap(Key);
            if (!FDesktop.Flush())
                return false;
        }
        return true;
    }
    // Orca's command of Key held with its own modifier (Insert).
    void OrcaCommand(const char *Key)
    {
        FDesktop.Down("Insert");
        FDesktop.Tap(Key);
        FDesktop.Up("Insert");
    }
    [[nodiscard]] bool WaitForFields(const QString &Celsius, const QString &Fahrenheit)
    {
        return FDesktop.WaitFor(
            [&](const TProgramState &State) {
                return State.Celsius() == Celsius && State.Fahrenheit() == Fahrenheit;
            },
            QStringLiteral("Celsius \"%1\" and Fahrenheit \"%2\"").arg(Celsius, Fahrenheit));
    }
    // Where Am I, and what it said once it said Expected.
    [[nodiscard]] bool WhereAmI(const QString &Expected, QStringList &Said)
    {
        const qsizetype from = FSpoken.Count();
        FDesktop.Tap("KP_Enter");
        if (!FSpoken.WaitFor(from, Expected))
            return false;
        Said = FSpoken.Since(from);
        return true;
    }

    TDesktopSession FDesktop;
    TSpokenLog FSpoken;
    // Where this case's speech starts in the log.
    qsizetype FStart = 0;
};

void TestScreenReader::initTestCase()
{
    QVERIFY2(FSpoken.Open(), FSpoken.Why());
    QVERIFY2(FDesktop.Open(), FDesktop.Why());
}

void TestScreenReader::init()
{
    FStart = FSpoken.Count();
    QVERIFY2(FDesktop.Start(), FDesktop.Why());
    // Orca has found the program and said its focus, down to the partner's
    // value.
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("32 Fahrenheit")), FSpoken.Why());
}

void TestScreenReader::cleanup()
{
    if (QTest::currentTestFailed())
        qInfo("Orca said: %s", qPrintable(TSpokenLog::Quoted(FSpoken.Since(FStart))));
    QVERIFY2(FDesktop.Stop(), FDesktop.Why());
}

// The window by its title, the field by its name and value, and the value
// its partner holds.
void TestScreenReader::startSaysTheWindowAndTheField()
{
    const QStringList said = FSpoken.Since(FStart);
    QVERIFY2(TSpokenLog::Holding(said, QStringLiteral("Calorimo")) > 0
                 && TSpokenLog::Holding(said, QStringLiteral("Celsius text")) > 0, qPrintable(TSpokenLog::Quoted(said)));
}

// 3 then 7 in Celsius: each key's result is said without another key, once,
// and a key that converts nothing (Right at the end, Shift) says no result
// again.
void TestScreenReader::typedDigitsSpeakEachResultOnce()
{
    QVERIFY(Type({"3"}));
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("37.4 Fahrenheit")), FSpoken.Why());
    QVERIFY(Type({"7"}));
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    QVERIFY(Type({"Right", "Shift_L"}));
    // Where Am I comes after whatever the keys before it made Orca say.
    QStringList whereAmI;
    QVERIFY2(WhereAmI(QStringLiteral("98.6 Fahrenheit"), whereAmI), FSpoken.Why());
    const QStringList said = FSpoken.Since(FStart);
    const QStringList beforeWhereAmI = said.mid(0, said.size() - whereAmI.size());
    QCOMPARE(TSpokenLog::Holding(beforeWhereAmI, QStringLiteral("37.4 Fahrenheit")), 1);
    QCOMPARE(TSpokenLog::Holding(beforeWhereAmI, QStringLiteral("98.6 Fahrenheit")), 1);
}

// A paste with the middle button into the field being typed in (no key
// release follows it) and Undo by its key both convert, and both results are
// said.
void TestScreenReader::pasteAndUndoSpeakTheirResults()
{
    const qsizetype tab = FSpoken.Count();
    QVERIFY(Type({"Tab"}));
    QVERIFY2(FSpoken.WaitFor(tab, QStringLiteral("0 Celsius")), FSpoken.Why());
    FDesktop.SetPrimarySelection("1");
    const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
    QVERIFY(converter);
    // Near the right end of the field, whose text stands right-aligned.
    const QPoint end = converter->Centre(QStringLiteral("Edit2")) + QPoint(55, 0);
    const qsizetype pasted = FSpoken.Count();
    QVERIFY2(FDesktop.Click(end, 2), FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("160.56"), QStringLiteral("321")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(pasted, QStringLiteral("160.56 Celsius")), FSpoken.Why());
    const qsizetype undone = FSpoken.Count();
    FDesktop.Down("Control_L");
    FDesktop.Tap("z");
    FDesktop.Up("Control_L");
    QVERIFY2(WaitForFields(QStringLiteral("0"), QStringLiteral("32")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(undone, QStringLiteral("0 Celsius")), FSpoken.Why());
}

// End, minus after 37: the field now holds -37, which is said, and so is the
// partner's -34.6, each once.
void TestScreenReader::minusRuleSpeaksTheRewrittenField()
{
    QVERIFY(Type({"3", "7"}));
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY(Type({"End", "minus"}));
    QVERIFY2(WaitForFields(QStringLiteral("-37"), QStringLiteral("-34.6")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("-34.6 Fahrenheit")), FSpoken.Why());
    QStringList whereAmI;
    QVERIFY2(WhereAmI(QStringLiteral("-34.6 Fahrenheit"), whereAmI), FSpoken.Why());
    const QStringList said = FSpoken.Since(from);
    const QStringList step = said.mid(0, said.size() - whereAmI.size());
    // -37 alone: not -37.4 or the like.
    static const QRegularExpression alone(QStringLiteral(R"((^|\s)-37\.?$)"));
    const auto rewrite = [](const QString &U) { return alone.match(U).hasMatch(); };
    QVERIFY2(std::count_if(step.begin(), step.end(), rewrite) == 1, qPrintable(TSpokenLog::Quoted(step)));
    QCOMPARE(TSpokenLog::Holding(step, QStringLiteral("-34.6 Fahrenheit")), 1);
}

// "," typed after 12 puts the decimal point in: what the field holds now is
// said, not only the key's name.
void TestScreenReader::separatorSpeaksWhatTheFieldHolds()
{
    QVERIFY(Type({"1", "2"}));
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("53.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY(Type({"comma"}));
    QVERIFY2(WaitForFields(QStringLiteral("12."), QStringLiteral("53.6")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("12.")), FSpoken.Why());
}

// Every value whole: the field Tab reaches, and Where Am I, which says each
// value once.
void TestScreenReader::eachValueSpokenOnceWhole()
{
    QVERIFY(Type({"3", "7"}));
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY(Type({"Tab"}));
    // The new field, down to its description.
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("37 Celsius")), FSpoken.Why());
    QStringList whereAmI;
    QVERIFY2(WhereAmI(QStringLiteral("37 Celsius"), whereAmI), FSpoken.Why());
    const QStringList said = FSpoken.Since(from);
    // "98." is 98.6 cut short.
    const auto cut = [](const QString &U) { return U.contains(QStringLiteral("98.")) && !U.contains(QStringLiteral("98.6")); };
    QVERIFY2(std::none_of(said.begin(), said.end(), cut), qPrintable(TSpokenLog::Quoted(said)));
    QVERIFY2(TSpokenLog::Holding(whereAmI, QStringLiteral("98.6")) == 1, qPrintable(TSpokenLog::Quoted(whereAmI)));
}

// Flat review from the top of the window, line by line: the captions, the
// two values, the button, in the order they stand. Orca takes its keys in
// turn, each line said once.
void TestScreenReader::flatReviewReachesBothFieldsAndTheButton()
{
    const qsizetype from = FSpoken.Count();
    FDesktop.Tap("KP_Up");
    OrcaCommand("KP_Home");
    for (int line = 0; line < 2; ++line)
        FDesktop.Tap("KP_Page_Up");
    QVERIFY2(FSpoken.WaitFor(from, [](const QStringList &Said) { return Said.size() >= 4; },
                             QStringLiteral("four lines of flat review")),
             FSpoken.Why());
    // From the top, which is the second command's.
    const QStringList lines = FSpoken.Since(from).mid(1);
    QVERIFY2(lines.size() >= 3 && lines[0].contains(QStringLiteral("Celsius"))
                 && lines[0].contains(QStringLiteral("Fahrenheit")) && lines[1].contains(QStringLiteral("0"))
                 && lines[1].contains(QStringLiteral("32")) && lines[2].contains(QStringLiteral("About")),
             qPrintable(TSpokenLog::Quoted(lines)));
}

// The About window: flat review from its top reads the picture by its name
// and the credit lines, plain and in order, down to the OK button; the
// window's opening says its longer lines; and while the credits scroll,
// Orca says nothing.
void TestScreenReader::aboutWindowReadsItsCreditLines()
{
    QVERIFY(Type({"Tab", "Tab"}));
    const qsizetype opened = FSpoken.Count();
    QVERIFY(Type({"Return"}));
    QVERIFY2(FSpoken.WaitFor(opened, QStringLiteral("OK push button")), FSpoken.Why());
    const QStringList opening = FSpoken.Since(opened);
    QVERIFY2(TSpokenLog::Holding(opening, QStringLiteral("Scrolling Credits by")) == 1,
             qPrintable(TSpokenLog::Quoted(opening)));

    const qsizetype from = FSpoken.Count();
    FDesktop.Tap("KP_Up");
    OrcaCommand("KP_Home");
    // The picture and the first line, the five lines after it (the empty
    // one has nothing to say), the button.
    for (int line = 0; line < 6; ++line)
        FDesktop.Tap("KP_Page_Up");
    QVERIFY2(FSpoken.WaitFor(from, [](const QStringList &Said) { return Said.size() >= 8; },
                             QStringLiteral("eight lines of flat review")),
             FSpoken.Why());
    const QStringList said = FSpoken.Since(from);
    // Nothing came in between: every utterance is a line of the review.
    QVERIFY2(said.size() == 8, qPrintable(TSpokenLog::Quoted(said)));
    const QString read = said.mid(1).join(QStringLiteral(" | "));
    const QStringList expected{"weightlifter", "Calorimo v.1.2", "by Robin Ashdale, 2026", "calorimo@example.org",
                               "Scrolling Credits by", "morgan.tully@example.org", "OK"};
    qsizetype at = 0;
    for (const QString &text : expected) {
        const qsizetype found = read.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QStringLiteral(" in reading order in: ") + read));
        at = found + text.size();
    }
    QVERIFY2(!read.contains(u'&'), qPrintable(read));
}

QTEST_GUILESS_MAIN(TestScreenReader)

#include "tst_screenreader.moc"
