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

#include <signal.h>

namespace {

// A process of ours stopped while this lives, let go of on every way out.
class THeldProcess
{
public:
    explicit THeldProcess(pid_t Pid)
        : FPid(Pid)
        , FHeld(::kill(Pid, SIGSTOP) == 0)
    {
    }
    ~THeldProcess()
    {
        if (FHeld)
            ::kill(FPid, SIGCONT);
    }
    THeldProcess(const THeldProcess &) = delete;
    THeldProcess &operator=(const THeldProcess &) = delete;

    bool Held() const { return FHeld; }

private:
    const pid_t FPid;
    const bool FHeld;
};

} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startSaysTheWindowAndTheField();
    void startAnnouncedWhenTheBusAnswersLate();
    void typedDigitsSpeakEachResultOnce();
    void pasteAndUndoSpeakTheirResults();
    void minusRuleSpeaksTheRewrittenField();
    void separatorSpeaksWhatTheFieldHolds();
    void eachValueSpokenOnceWhole();
    void focusSpeaksTheNewFieldsValueOnce_data();
    void focusSpeaksTheNewFieldsValueOnce();
    void userSelectionsAreStillSpoken_data();
    void userSelectionsAreStillSpoken();
    void flatReviewReachesBothFieldsAndTheButton();
    void aboutWindowReadsItsCreditLines();

private:
    // Types the keys, each once the program has had the one before. Qt's
    // bridge holds every key until Orca has said whether it takes it, and
    // hands it to the program only then (or after a tenth of a second
    // without an answer): the key's release reaching the program is what
    // says it was typed, not the synchronisation sent after it.
    [[nodiscard]] bool Type(std::initializer_list<const char *> Keys)
    {
        for (const char *Key : Keys) {
            const unsigned code = FDesktop.Input().Code(Key);
            if (!FDesktop.Flush())
                return false;
            const int before = FDesktop.State().Keys(code).Releases;
            FDesktop.Tap(Key);
            if (!FDesktop.WaitFor([code, before](const TProgramState &State) { return State.Keys(code).Releases > before; },
                                  QStringLiteral("the key %1 to reach the program").arg(QLatin1String(Key))))
                return false;
        }
        return true;
    }
    // Key typed with Modifier held ("Shift_L", "Control_L"; none when empty).
    [[nodiscard]] bool TypeWith(const QString &Modifier, const char *Key)
    {
        const QByteArray modifier = Modifier.toLatin1();
        if (!modifier.isEmpty())
            FDesktop.Down(modifier.constData());
        const bool typed = Type({Key});
        if (!modifier.isEmpty())
            FDesktop.Up(modifier.constData());
        return typed;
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
    // Flat review from the top of the active window, line by line: each line
    // holds the texts of its entry in Lines. Waits for each before the next
    // key; what Orca says besides (a key that reached the program while Orca
    // was slow to claim it) is let be. Said is all it said.
    [[nodiscard]] bool ReviewInOrder(const QList<QStringList> &Lines, QStringList &Said)
    {
        const qsizetype from = FSpoken.Count();
        // Straight to the top: KP_Up (the current line) first would, should
        // it reach the program too, move the focus off the button (Up does).
        OrcaCommand("KP_Home");
        qsizetype next = from;
        for (qsizetype line = 0; line < Lines.size(); ++line) {
            if (line > 0)
                FDesktop.Tap("KP_Page_Up");
            const QStringList &texts = Lines[line];
            const auto holds = [&texts](const QString &U) {
                return std::all_of(texts.begin(), texts.end(), [&U](const QString &T) { return U.contains(T); });
            };
            const qsizetype after = next;
            if (!FSpoken.WaitFor(
                    from,
                    [&](const QStringList &So) {
                        for (qsizetype i = after - from; i < So.size(); ++i)
                            if (holds(So[i])) {
                                next = from + i + 1;
                                return true;
                            }
                        return false;
                    },
                    QStringLiteral("the line \"%1\" of flat review next").arg(texts.join(u' '))))
                return false;
        }
        Said = FSpoken.Since(from);
        return true;
    }
    // Where Am I, run to its end, and what it said: that command's speech
    // alone, not what the keys before it still made Orca say around it.
    [[nodiscard]] bool WhereAmI(TSpokenLog::TCommand &Said)
    {
        const qsizetype commands = FSpoken.Commands();
        FDesktop.Tap("KP_Enter");
        return FSpoken.WaitForCommand(commands, QStringLiteral("Where Am I"), Said);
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
    // A failed init() is followed by no cleanup(): the program it started
    // is ended here, or the next case's start would find it running.
    const auto failed = [this](const char *Why) {
        qInfo("Orca said: %s", qPrintable(TSpokenLog::Quoted(FSpoken.Since(FStart))));
        (void)FDesktop.Stop();
        QFAIL(Why);
    };
    if (!FDesktop.Start())
        return failed(FDesktop.Why());
    // Orca has found the program and said its focus, down to the partner's
    // value.
    if (!FSpoken.WaitFor(FStart, QStringLiteral("32 Fahrenheit")))
        return failed(FSpoken.Why());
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

// A start whose window is active before Qt's bridge is on the accessibility
// bus (as on a loaded machine, where the session bus's answer with the bus's
// address can come after the window's activation): the bus's launcher, which
// gives that answer, is held stopped until the program's window is active
// with the keyboard. Orca still hears of the window and says the field, as
// at any start.
void TestScreenReader::startAnnouncedWhenTheBusAnswersLate()
{
    QVERIFY2(FDesktop.Stop(), FDesktop.Why());
    const int launcher = qEnvironmentVariableIntValue("CALORIMO_AT_SPI_LAUNCHER");
    QVERIFY2(launcher > 0, "tools/with-screen-reader names no launcher of the accessibility bus");
    const qsizetype from = FSpoken.Count();
    {
        const THeldProcess held{pid_t(launcher)};
        QVERIFY2(held.Held(), qPrintable(QStringLiteral("the launcher %1 could not be stopped").arg(launcher)));
        QVERIFY2(FDesktop.Start(), FDesktop.Why());
    }
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("32 Fahrenheit")), FSpoken.Why());
    const QStringList said = FSpoken.Since(from);
    QVERIFY2(TSpokenLog::Holding(said, QStringLiteral("Calorimo")) > 0
                 && TSpokenLog::Holding(said, QStringLiteral("Celsius text")) > 0, qPrintable(TSpokenLog::Quoted(said)));
}

// 3 then 7 in Celsius: each key's result is said without another key, once,
// and a key that converts nothing (Right at the end, Shift) says no result
// again.
void TestScreenReader::typedDigitsSpeakEachResultOnce()
{
    QVERIFY2(Type({"3"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("37.4 Fahrenheit")), FSpoken.Why());
    QVERIFY2(Type({"7"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    QVERIFY2(Type({"Right", "Shift_L"}), FDesktop.Why());
    // Where Am I comes after whatever the keys before it made Orca say.
    TSpokenLog::TCommand whereAmI;
    QVERIFY2(WhereAmI(whereAmI), FSpoken.Why());
    QVERIFY2(TSpokenLog::Holding(whereAmI.Said, QStringLiteral("98.6 Fahrenheit")) == 1,
             qPrintable(TSpokenLog::Quoted(whereAmI.Said)));
    const QStringList beforeWhereAmI = FSpoken.Between(FStart, whereAmI.Begin);
    QCOMPARE(TSpokenLog::Holding(beforeWhereAmI, QStringLiteral("37.4 Fahrenheit")), 1);
    QCOMPARE(TSpokenLog::Holding(beforeWhereAmI, QStringLiteral("98.6 Fahrenheit")), 1);
}

// A paste with the middle button into the field being typed in (no key
// release follows it) and Undo by its key both convert, and both results are
// said.
void TestScreenReader::pasteAndUndoSpeakTheirResults()
{
    const qsizetype tab = FSpoken.Count();
    QVERIFY2(Type({"Tab"}), FDesktop.Why());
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
    QVERIFY2(Type({"3", "7"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY2(Type({"End", "minus"}), FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("-37"), QStringLiteral("-34.6")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("-34.6 Fahrenheit")), FSpoken.Why());
    TSpokenLog::TCommand whereAmI;
    QVERIFY2(WhereAmI(whereAmI), FSpoken.Why());
    QVERIFY2(TSpokenLog::Holding(whereAmI.Said, QStringLiteral("-34.6 Fahrenheit")) == 1,
             qPrintable(TSpokenLog::Quoted(whereAmI.Said)));
    const QStringList step = FSpoken.Between(from, whereAmI.Begin);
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
    QVERIFY2(Type({"1", "2"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("53.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY2(Type({"comma"}), FDesktop.Why());
    QVERIFY2(WaitForFields(QStringLiteral("12."), QStringLiteral("53.6")), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("12.")), FSpoken.Why());
}

// Every value whole: the field Tab reaches, and Where Am I, which says each
// value once.
void TestScreenReader::eachValueSpokenOnceWhole()
{
    QVERIFY2(Type({"3", "7"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY2(Type({"Tab"}), FDesktop.Why());
    // The new field, down to its description.
    QVERIFY2(FSpoken.WaitFor(from, QStringLiteral("37 Celsius")), FSpoken.Why());
    TSpokenLog::TCommand whereAmI;
    QVERIFY2(WhereAmI(whereAmI), FSpoken.Why());
    const QStringList said = FSpoken.Since(from);
    // "98." is 98.6 cut short.
    const auto cut = [](const QString &U) { return U.contains(QStringLiteral("98.")) && !U.contains(QStringLiteral("98.6")); };
    QVERIFY2(std::none_of(said.begin(), said.end(), cut), qPrintable(TSpokenLog::Quoted(said)));
    // The field, its value once, its partner's.
    QVERIFY2(TSpokenLog::Holding(whereAmI.Said, QStringLiteral("Fahrenheit text")) == 1
                 && TSpokenLog::Holding(whereAmI.Said, QStringLiteral("98.6")) == 1
                 && TSpokenLog::Holding(whereAmI.Said, QStringLiteral("37 Celsius")) == 1,
             qPrintable(TSpokenLog::Quoted(whereAmI.Said)));
}

// Tab, Shift+Tab, Tab round from the button and a click: the field the
// focus lands on is said once, its value once with it ("98.6 selected"; a
// click says the text where the caret went). Qt announced the field's
// select-all before its focus, and Orca said the value for the selection
// too ("98.6", "selected", then the field).
void TestScreenReader::focusSpeaksTheNewFieldsValueOnce_data()
{
    // Tabs before the move heard, each waited for by the end of what Orca
    // says of it.
    QTest::addColumn<QStringList>("settled");
    // "Tab", "Shift+Tab" or "click" (into the field, Edit1 or Edit2).
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("value");
    // Said once each with the value, the last one last.
    QTest::addColumn<QStringList>("once");

    QTest::newRow("Tab into Fahrenheit")
        << QStringList{} << "Tab" << "98.6" << QStringList{"Fahrenheit text", "37 Celsius"};
    QTest::newRow("Shift+Tab back into Celsius")
        << QStringList{"37 Celsius"} << "Shift+Tab" << "37" << QStringList{"Celsius text", "98.6 Fahrenheit"};
    QTest::newRow("Tab from the button round into Celsius")
        << QStringList{"37 Celsius", "About push button"} << "Tab" << "37"
        << QStringList{"Celsius text", "98.6 Fahrenheit"};
    QTest::newRow("click into Fahrenheit") << QStringList{} << "click:Edit2" << "98.6" << QStringList{};
}

void TestScreenReader::focusSpeaksTheNewFieldsValueOnce()
{
    QFETCH(QStringList, settled);
    QFETCH(QString, move);
    QFETCH(QString, value);
    QFETCH(QStringList, once);

    QVERIFY2(Type({"3", "7"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    for (const QString &end : settled) {
        const qsizetype tabbed = FSpoken.Count();
        QVERIFY2(Type({"Tab"}), FDesktop.Why());
        QVERIFY2(FSpoken.WaitFor(tabbed, end), FSpoken.Why());
    }
    const qsizetype from = FSpoken.Count();
    if (move.startsWith(QStringLiteral("click:"))) {
        const std::optional<TProgramWindow> converter = FDesktop.State().Window(Converter);
        QVERIFY(converter);
        QVERIFY2(FDesktop.Click(converter->Centre(move.mid(6))), FDesktop.Why());
    } else {
        QVERIFY2(TypeWith(move == u"Shift+Tab" ? QStringLiteral("Shift_L") : QString(), "Tab"), FDesktop.Why());
    }
    const QRegularExpression whole(QStringLiteral(R"((^|\s)%1(\s|\.?$))").arg(QRegularExpression::escape(value)));
    const auto holdsValue = [&whole](const QString &U) { return whole.match(U).hasMatch(); };
    if (once.isEmpty())
        QVERIFY2(FSpoken.WaitFor(
                     from, [&](const QStringList &Said) { return std::any_of(Said.begin(), Said.end(), holdsValue); },
                     QLatin1Char('"') + value + QLatin1Char('"')),
                 FSpoken.Why());
    else
        QVERIFY2(FSpoken.WaitFor(from, once.last()), FSpoken.Why());
    // Where Am I is the fence: whatever the move made Orca say came before it.
    TSpokenLog::TCommand whereAmI;
    QVERIFY2(WhereAmI(whereAmI), FSpoken.Why());
    const QStringList said = FSpoken.Between(from, whereAmI.Begin);
    QVERIFY2(std::count_if(said.begin(), said.end(), holdsValue) == 1
                 && std::all_of(once.begin(), once.end(),
                                [&said](const QString &T) { return TSpokenLog::Holding(said, T) == 1; }),
             qPrintable(TSpokenLog::Quoted(said)));
}

// What the user selects in the field is still said, as Orca says it for any
// line edit: the character Shift+Left took, and Ctrl+A. Celsius has had the
// focus since the start, which went through the selection's announcement
// after the focus like a Tab.
void TestScreenReader::userSelectionsAreStillSpoken_data()
{
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("Shift+Left") << "Shift_L" << "Left" << QStringList{"7", "selected"};
    QTest::newRow("Ctrl+A") << "Control_L" << "a" << QStringList{"selected"};
}

void TestScreenReader::userSelectionsAreStillSpoken()
{
    QFETCH(QString, modifier);
    QFETCH(QString, key);
    QFETCH(QStringList, heard);

    QVERIFY2(Type({"3", "7"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(FStart, QStringLiteral("98.6 Fahrenheit")), FSpoken.Why());
    const qsizetype from = FSpoken.Count();
    QVERIFY2(TypeWith(modifier, key.toLatin1().constData()), FDesktop.Why());
    // Each in its turn, one utterance after the other's: the utterance
    // itself, or its last words ("entire document selected").
    QVERIFY2(FSpoken.WaitFor(
                 from,
                 [&heard](const QStringList &Said) {
                     qsizetype at = 0;
                     for (const QString &text : heard) {
                         while (at < Said.size() && Said[at] != text && !Said[at].endsWith(u' ' + text))
                             ++at;
                         if (at == Said.size())
                             return false;
                         ++at;
                     }
                     return true;
                 },
                 QLatin1Char('"') + heard.join(QStringLiteral("\", \"")) + QLatin1Char('"')),
             FSpoken.Why());
}

// Flat review from the top of the window, line by line: the captions, the
// two values, the button, in the order they stand. From the button: a key
// that Qt's bridge hands the program when Orca is slow to claim it (Home, on
// a loaded machine) would move a field's caret, and Orca would start its
// review again from there.
void TestScreenReader::flatReviewReachesBothFieldsAndTheButton()
{
    const qsizetype tabbed = FSpoken.Count();
    QVERIFY2(Type({"Tab", "Tab"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(tabbed, QStringLiteral("About push button")), FSpoken.Why());
    QStringList said;
    QVERIFY2(ReviewInOrder({{"Celsius", "Fahrenheit"}, {"0", "32"}, {"About"}}, said), FSpoken.Why());
    QVERIFY2(!said.join(u' ').contains(QStringLiteral("unselected")), qPrintable(TSpokenLog::Quoted(said)));
}

// The About window: flat review from its top reads the picture by its name
// and the credit lines, plain and in order, down to the OK button; the
// window's opening says its longer lines; and while the credits scroll,
// Orca says nothing.
void TestScreenReader::aboutWindowReadsItsCreditLines()
{
    QVERIFY2(Type({"Tab", "Tab"}), FDesktop.Why());
    const qsizetype opened = FSpoken.Count();
    QVERIFY2(Type({"Return"}), FDesktop.Why());
    QVERIFY2(FSpoken.WaitFor(opened, QStringLiteral("OK push button")), FSpoken.Why());
    const qsizetype shownAt = FSpoken.Count();
    const QStringList opening = FSpoken.Since(opened);
    QVERIFY2(TSpokenLog::Holding(opening, QStringLiteral("Scrolling Credits by")) == 1,
             qPrintable(TSpokenLog::Quoted(opening)));

    // The picture, each credit line (the empty one has nothing to say), the
    // button.
    QStringList said;
    QVERIFY2(ReviewInOrder({{"weightlifter"}, {"Calorimo v.1.2"}, {"by Robin Ashdale, 2026"},
                            {"calorimo@example.org"}, {"Scrolling Credits by"}, {"morgan.tully@example.org"},
                            {"OK"}},
                           said),
             FSpoken.Why());
    // While the credits scrolled nothing was said: the first thing after the
    // window's opening is the review's first line.
    QVERIFY2(FSpoken.Since(shownAt).size() == said.size(), qPrintable(TSpokenLog::Quoted(FSpoken.Since(shownAt))));
    const QString read = said.join(QStringLiteral(" | "));
    QVERIFY2(!read.contains(u'&'), qPrintable(read));
}

QTEST_GUILESS_MAIN(TestScreenReader)

#include "tst_screenreader.moc"
