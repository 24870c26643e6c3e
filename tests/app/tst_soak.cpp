// Soak tests: the About window opened and closed many times, the credits run
// through many passes while their lines change, and a long stream of random
// keys and pastes through the real converter window. Memory must stay flat and
// every error must be one the field rules can raise, for the text they read.
//
// CALORIMO_SOAK_SCALE scales every count (0.1 runs a tenth; the sanitizer
// build uses it), CALORIMO_SOAK_SEED replays a keystroke run.

#include "CreditMarkup.h"
#include "Credits.h"
#include "FieldRules.h"
#include "FieldRulesModel.h"
#include "FloatText.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "TextTestSupport.h"
#include "UAbout.h"
#include "Unit1.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine and pads every block, so
// the resident size says nothing there; its leak report is the check.
constexpr bool ResidentSizeMeaningful = false;
#else
constexpr bool ResidentSizeMeaningful = true;
#endif

// Allowed growth of the resident size between the warm-up and the end of a
// run. After the warm-up every cache that a run fills (Qt's glyph and font
// caches, the raster engine's buffers, the clipboard's data) holds what it
// will hold; what remains is the allocator's fragmentation, which moves by a
// few hundred KiB from one run to the next. A leak of one About window per
// opening (its 170 x 170 picture alone is 113 KiB) passes this bound within
// twenty openings, a leaked frame (305 x 202 x 4 bytes, 240 KiB) per tick
// within ten ticks.
constexpr qint64 AllowedGrowth = 2 * 1024 * 1024;

double SoakScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("CALORIMO_SOAK_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

int Scaled(int count, int minimum)
{
    return std::max(minimum, int(std::lround(count * SoakScale())));
}

// The process's resident size, once deferred deletions have run and the
// allocator has handed back what it can.
qint64 ResidentBytes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
#if defined(_WIN32)
    // The working set is Windows' resident size.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return qint64(counters.WorkingSetSize);
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
#endif
}

QString KiB(qint64 bytes)
{
    return QStringLiteral("%1 KiB").arg(bytes / 1024);
}

// Fails the calling test when the resident size grew beyond the slack.
bool ResidentSizeFlat(const char *what, qint64 before, qint64 after)
{
    qInfo("%s: resident %s after the warm-up, %s at the end (%+lld KiB)", what,
          qPrintable(KiB(before)), qPrintable(KiB(after)), (after - before) / 1024);
    if (!ResidentSizeMeaningful || before < 0 || after < 0)
        return true;
    return after - before < AllowedGrowth;
}

QString Quoted(const QString &s)
{
    return u'"' + s + u'"';
}

// What the error box shows for a rule's error.
QString BoxText(const UnicodeString &message)
{
    return Q(ErrorBoxText(message));
}

QList<TScrollingCredits *> LiveCredits()
{
    QList<TScrollingCredits *> found;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *credits = qobject_cast<TScrollingCredits *>(w))
            found << credits;
    return found;
}

QList<TFormAbout *> LiveAboutWindows()
{
    QList<TFormAbout *> found;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *about = qobject_cast<TFormAbout *>(w))
            found << about;
    return found;
}

// The texts OnShowCredit reports for Lines in one pass: every line up to the
// first that its markup refuses (a paint stops there).
QStringList ReportedTexts(const QStringList &lines)
{
    QStringList texts;
    for (const QString &line : lines) {
        try {
            texts << Q(ParseCreditLine(U(line), clWhite).Text);
        } catch (const Exception &) {
            break;
        }
    }
    return texts;
}

} // namespace

class TestSoak : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aboutOpenedAndClosedRepeatedly();
    void creditsRunThroughManyPasses();
    void randomKeystrokes();

};

void TestSoak::initTestCase()
{
    TConverterWindowTest::initTestCase();
    QCOMPARE(Application->FormatSettings().DecimalSeparator, u'.');
}

void TestSoak::cleanup()
{
    TConverterWindowTest::cleanup();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each opening through the converter's About button, closed with OK from a
// timer inside the modal run; nothing of any About window may stay behind.
void TestSoak::aboutOpenedAndClosedRepeatedly()
{
    const int openings = Scaled(200, 30);
    const int warmUp = std::min(20, openings / 2);

    int closed = 0;
    int missed = 0;
    QList<int> results;
    QPointer<TFormAbout> last;
    std::function<void()> closeWithOk;
    int attempts = 0;
    closeWithOk = [&] {
        auto *about = qobject_cast<TFormAbout *>(QApplication::activeModalWidget());
        if (!about) {
            // The modal run has not shown the window yet.
            if (++attempts < 2000)
                QTimer::singleShot(1, this, closeWithOk);
            else
                ++missed;
            return;
        }
        last = about;
        connect(about, &QDialog::finished, this, [&results](int result) { results << result; });
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        ++closed;
    };

    qint64 residentAfterWarmUp = -1;
    qsizetype widgetsAfterWarmUp = -1;
    qsizetype topLevelsAfterWarmUp = -1;
    qsizetype formObjectsAfterWarmUp = -1;
    for (int i = 0; i < openings; ++i) {
        attempts = 0;
        QTimer::singleShot(0, this, closeWithOk);
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        // The click returns only when the modal run has ended.
        QCOMPARE(closed, i + 1);
        QVERIFY2(!last, "the About window outlived its showing");
        QVERIFY(!QApplication::activeModalWidget());
        if (i + 1 == warmUp) {
            residentAfterWarmUp = ResidentBytes();
            widgetsAfterWarmUp = QApplication::allWidgets().size();
            topLevelsAfterWarmUp = QApplication::topLevelWidgets().size();
            formObjectsAfterWarmUp = FForm->findChildren<QObject *>().size();
        }
    }
    const qint64 residentAtEnd = ResidentBytes();

    QCOMPARE(missed, 0);
    QCOMPARE(results, QList<int>(openings, 1));
    QVERIFY(LiveAboutWindows().isEmpty());
    QVERIFY(LiveCredits().isEmpty());
    QCOMPARE(QApplication::allWidgets().size(), widgetsAfterWarmUp);
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevelsAfterWarmUp);
    // Nor did anything attach itself to the converter window (a connection
    // helper, a timer, an event filter object left per opening).
    QCOMPARE(FForm->findChildren<QObject *>().size(), formObjectsAfterWarmUp);
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.value(0).first));
    QVERIFY2(ResidentSizeFlat("About window", residentAfterWarmUp, residentAtEnd),
             qPrintable(QStringLiteral("%1 openings grew the resident size by %2")
                            .arg(openings - warmUp)
                            .arg(KiB(residentAtEnd - residentAfterWarmUp))));
}

// Ticks by hand through phases with different lines; each phase begins at a
// pass boundary by hiding the control, giving it the new lines and showing it
// again, which starts a new pass. Every pass must report each line it can
// draw exactly once, in order, and every pass of one phase must last as long.
void TestSoak::creditsRunThroughManyPasses()
{
    // Each phase waits for a pass boundary after its share of the ticks, and a
    // pass of the tall list lasts some 650 ticks: 12000 ticks in all left the
    // last phase out (the sanitizer run's tenth); 40000 leave room to spare.
    const int totalTicks = Scaled(100000, 40000);

    QWidget parent;
    parent.resize(500, 300);
    auto *credits = new TScrollingCredits(&parent);
    credits->setObjectName(QStringLiteral("ScrollingCredits1"));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    const QStringList defaults = credits->Credits();
    QCOMPARE(defaults.size(), 15);
    const QStringList soakLines{QStringLiteral("&b&uSoak pass"),
                                QStringLiteral("a plain line"),
                                QStringLiteral("&c0,255,255; in cyan"),
                                QString(),
                                QStringLiteral("&iitalic with &&"),
                                QStringLiteral("&b&c255,255,0;bold yellow last")};
    const QStringList malformed{QStringLiteral("Good before"), QStringLiteral("&c255,255,0Make"),
                                QStringLiteral("After")};
    const QString malformedError = QStringLiteral("''0Make'' is not a valid integer value.");
    QStringList tall;
    for (int i = 1; i <= 30; ++i)
        tall << QStringLiteral("&bLine %1 of a list taller than the panel").arg(i);
    // Twice round, so the second round finds every cache warm; the good lines
    // come back after the malformed ones.
    const QList<QStringList> round{defaults, soakLines, {}, malformed, soakLines, tall};
    QList<QStringList> phases = round + round;

    int tick = 0;
    int phase = 0;
    bool changeDue = false;
    QStringList shown;
    QList<int> passEnds;
    QList<int> phaseStarts{0};
    QString passFault;
    qsizetype passes = 0;
    credits->OnShowCredit = [&](QObject *, const QString &text) { shown << text; };
    credits->AfterLastCredit = [&](QObject *) {
        ++passes;
        // The tick that is running; tick counts those that have finished.
        passEnds << tick + 1;
        const QStringList expected = ReportedTexts(credits->Credits());
        if (passFault.isEmpty() && shown != expected)
            passFault = QStringLiteral("pass ending at tick %1 of phase %2 reported %3 instead of %4")
                            .arg(tick + 1)
                            .arg(phase)
                            .arg(shown.join(u'|'), expected.join(u'|'));
        shown.clear();
    };

    credits->SetAnimate(true);
    QTimer *timer = credits->findChild<QTimer *>();
    QVERIFY(timer->isActive());
    // The real timer runs too whenever events are processed; its ticks count
    // like the ones given by hand (the control's own slot runs first).
    connect(timer, &QTimer::timeout, this, [&tick] { ++tick; });

    qint64 residentAfterRound = -1;
    // A little short of an even share: each phase ends at a pass boundary.
    const int phaseTicks = totalTicks / int(phases.size() + 1);
    QList<int> errorsPerPhase;
    qsizetype errorsBefore = 0;
    while (tick < totalTicks) {
        const qsizetype before = passes;
        // As the timer gives it, so that what fails reaches the error box;
        // the counter above counts it.
        QMetaObject::invokeMethod(timer, "timeout");
        if (passes != before && phase + 1 < phases.size() && tick >= phaseStarts.last() + phaseTicks)
            changeDue = true;
        if (changeDue) {
            changeDue = false;
            errorsPerPhase << int(FErrors.size() - errorsBefore);
            errorsBefore = FErrors.size();
            ++phase;
            if (phase == round.size())
                residentAfterRound = ResidentBytes();
            // The rewind's paint already reported line 0 of the old lines.
            credits->SetVisible(false);
            credits->SetCredits(phases.at(phase));
            credits->SetVisible(true);
            shown.clear();
            phaseStarts << tick;
        }
        if (tick % 4096 == 0)
            QCoreApplication::processEvents();
        if (!passFault.isEmpty())
            break;
    }
    errorsPerPhase << int(FErrors.size() - errorsBefore);
    const qint64 residentAtEnd = ResidentBytes();
    qInfo("credits: %d ticks, %lld passes, %lld phases", tick, qlonglong(passes), qlonglong(phase + 1));

    QVERIFY2(passFault.isEmpty(), qPrintable(passFault));
    QCOMPARE(phase + 1, int(phases.size()));

    // Within a phase, every pass after the first lasts the same number of
    // ticks; with no lines, a pass is the panel's height and two ticks.
    for (int p = 0; p < phases.size(); ++p) {
        const int start = phaseStarts.at(p);
        const int end = p + 1 < phaseStarts.size() ? phaseStarts.at(p + 1) : tick;
        QList<int> ends;
        for (int at : passEnds)
            if (at > start && at <= end)
                ends << at;
        QVERIFY2(ends.size() >= 2, qPrintable(QStringLiteral("phase %1 ran %2 passes").arg(p).arg(ends.size())));
        for (qsizetype i = 2; i < ends.size(); ++i)
            QCOMPARE(ends.at(i) - ends.at(i - 1), ends.at(1) - ends.at(0));
        if (phases.at(p).isEmpty())
            QCOMPARE(ends.at(1) - ends.at(0), credits->height() + 2);
    }

    // The malformed line is reported once per SetCredits, however many passes
    // reach it; no other phase reports anything.
    QList<int> expectedErrors;
    for (const QStringList &lines : phases)
        expectedErrors << (lines == malformed ? 1 : 0);
    QCOMPARE(errorsPerPhase, expectedErrors);
    for (const auto &[text, caption] : FErrors) {
        QCOMPARE(text, malformedError);
        QCOMPARE(caption, Application->Title());
    }

    QVERIFY2(ResidentSizeFlat("credits", residentAfterRound, residentAtEnd),
             qPrintable(QStringLiteral("a round of %1 ticks grew the resident size by %2")
                            .arg(totalTicks / 2)
                            .arg(KiB(residentAtEnd - residentAfterRound))));
}

namespace {

// One random user action on the converter window.
struct TAction
{
    enum TKind { Type, Backspace, Delete, Move, SelectAll, Tab, BackTab, Paste, PasteKey };
    TKind Kind = Type;
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers;
    char Character = 0;   // for Type: what the key types (0 for Enter, Escape)
    QString Pasted;       // for Paste and PasteKey

    QString Describe() const
    {
        switch (Kind) {
        case Type:
            return Character ? QStringLiteral("type '%1'").arg(QChar(Character))
                             : QStringLiteral("key %1").arg(Key == Qt::Key_Return ? "Enter" : "Escape");
        case Backspace: return QStringLiteral("Backspace");
        case Delete: return QStringLiteral("Delete");
        case Move:
            return QStringLiteral("%1move key %2")
                .arg(Modifiers & Qt::ShiftModifier ? "Shift+" : "")
                .arg(int(Key), 0, 16);
        case SelectAll: return QStringLiteral("Ctrl+A");
        case Tab: return QStringLiteral("Tab");
        case BackTab: return QStringLiteral("Shift+Tab");
        case Paste: return QStringLiteral("paste() of %1").arg(Quoted(Pasted));
        case PasteKey: return QStringLiteral("Ctrl+V of %1").arg(Quoted(Pasted));
        }
        return {};
    }
};

class TActionSource
{
public:
    explicit TActionSource(quint64 Seed)
        : FRandom(Seed)
    {
    }

    TAction Next(bool OnButton)
    {
        TAction a;
        // On the button only Tab and Shift+Tab: Space and Enter would open
        // the modal About window.
        const int roll = OnButton ? 74 + int(Below(16)) : int(Below(100));
        if (roll < 52) {
            a.Kind = TAction::Type;
            static const char typed[] = "0123456789012345678901234567890123456789"
                                        "-----,,,...abcxyzEe+ '\r\x1b";
            const char c = typed[Below(sizeof typed - 1)];
            if (c == '\r' || c == '\x1b') {
                a.Key = c == '\r' ? Qt::Key_Return : Qt::Key_Escape;
            } else {
                a.Character = c;
            }
        } else if (roll < 60) {
            a.Kind = TAction::Backspace;
            a.Key = Qt::Key_Backspace;
        } else if (roll < 63) {
            a.Kind = TAction::Delete;
            a.Key = Qt::Key_Delete;
        } else if (roll < 72) {
            a.Kind = TAction::Move;
            static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                           Qt::Key_Up, Qt::Key_Down};
            a.Key = keys[Below(std::size(keys))];
            if (Below(3) == 0)
                a.Modifiers = Qt::ShiftModifier;
        } else if (roll < 74) {
            a.Kind = TAction::SelectAll;
            a.Key = Qt::Key_A;
            a.Modifiers = Qt::ControlModifier;
        } else if (roll < 83) {
            a.Kind = TAction::Tab;
            a.Key = Qt::Key_Tab;
        } else if (roll < 90) {
            a.Kind = TAction::BackTab;
            a.Key = Qt::Key_Tab;
            a.Modifiers = Qt::ShiftModifier;
        } else {
            a.Kind = roll < 95 ? TAction::Paste : TAction::PasteKey;
            a.Key = Qt::Key_V;
            a.Modifiers = Qt::ControlModifier;
            a.Pasted = PastedText();
        }
        return a;
    }

private:
    quint64 Below(quint64 n) { return std::uniform_int_distribution<quint64>(0, n - 1)(FRandom); }

    QString Digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + char16_t(Below(10)));
        return s;
    }

    // Half the pastes look like numbers, with exponents that reach beyond the
    // single range both ways; the rest are any mix of what a clipboard holds.
    QString PastedText()
    {
        if (Below(2) == 0) {
            QString s;
            if (Below(3) == 0)
                s += Below(2) ? u'-' : u'+';
            s += Digits(1 + int(Below(4)));
            if (Below(2))
                s += QChar(Below(2) ? u'.' : u',') + Digits(int(Below(4)));
            if (Below(2)) {
                s += Below(2) ? u'E' : u'e';
                if (Below(2))
                    s += u'-';
                s += QString::number(Below(2) ? Below(60) : Below(5000));
            }
            if (Below(8) == 0)
                s = u' ' + s;
            return s;
        }
        static const QString mix = QStringLiteral("0123456789--..,,EeE+  abc'\t\"xyz\u00e9\u20ac");
        QString s;
        const int length = int(Below(15));
        for (int i = 0; i < length; ++i)
            s += mix.at(qsizetype(Below(quint64(mix.size()))));
        return s;
    }

    std::mt19937_64 FRandom;
};

} // namespace

// Random keys and pastes through the window, as a user would give them. After
// every press and every release the fields, the focus and the error recorder
// are checked against what the field rules allow for the texts the fields held.
void TestSoak::randomKeystrokes()
{
    const int actions = Scaled(100000, 5000);
    quint64 seed = 20240611;
    if (qEnvironmentVariableIsSet("CALORIMO_SOAK_SEED"))
        seed = qEnvironmentVariable("CALORIMO_SOAK_SEED").toULongLong(nullptr, 0);
    qInfo("keystroke soak: %d actions, seed %llu (CALORIMO_SOAK_SEED replays it)", actions, seed);

    QWindow *window = FForm->windowHandle();
    TzelEdit *const fields[2] = {FForm->Edit1, FForm->Edit2};
    const auto text = [](TzelEdit *field) { return Q(field->Text()); };
    const auto indexOf = [&](QWidget *w) { return w == fields[0] ? 0 : w == fields[1] ? 1 : -1; };

    // What the rules promise, told what the user did to the texts.
    TFieldRulesModel model(Application->FormatSettings());
    QCOMPARE(text(fields[0]), Q(model.Text(0)));
    QCOMPARE(text(fields[1]), Q(model.Text(1)));

    QStringList recent;
    int conversions = 0, convertErrors = 0, overflows = 0, exits = 0, longTexts = 0;
    TActionSource source(seed);
    QClipboard *clipboard = QGuiApplication::clipboard();

    for (int n = 0; n < actions; ++n) {
        QWidget *focus = QApplication::focusWidget();
        const int own = indexOf(focus);
        QVERIFY2(own >= 0 || focus == FForm->Button1,
                 qPrintable(QStringLiteral("focus went to %1").arg(focus ? focus->metaObject()->className() : "nothing")));
        const TAction action = source.Next(own < 0);

        const QString before[2] = {text(fields[0]), text(fields[1])};
        const qsizetype errorsBefore = FErrors.size();
        int selStart = -1, selEnd = -1;
        if (own >= 0) {
            TzelEdit *f = fields[own];
            selStart = f->hasSelectedText() ? f->selectionStart() : f->cursorPosition();
            selEnd = f->hasSelectedText() ? f->selectionEnd() : f->cursorPosition();
        }
        recent << QStringLiteral("#%1 %2 in %3: [%4] [%5] selection %6-%7")
                      .arg(n)
                      .arg(action.Describe(), own < 0 ? QStringLiteral("Button1") : QStringLiteral("Edit%1").arg(own + 1),
                           before[0], before[1])
                      .arg(selStart)
                      .arg(selEnd);
        if (recent.size() > 12)
            recent.removeFirst();
        const auto context = [&](const QString &fault) {
            QStringList errors;
            for (const auto &error : FErrors.mid(errorsBefore))
                errors << Quoted(error.first);
            return fault + QStringLiteral("\nnow [%1] [%2], errors since the action: %3\nlast actions:\n  ")
                               .arg(text(fields[0]), text(fields[1]),
                                    errors.isEmpty() ? QStringLiteral("none") : errors.join(u' '))
                   + recent.join(QStringLiteral("\n  "));
        };
// The whole story goes to the log; QtTest cuts long failure messages.
#define SOAK_CHECK(cond, fault)                                                                    \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            qWarning("%s", qPrintable(context(fault)));                                            \
            QFAIL(qPrintable(fault));                                                              \
        }                                                                                          \
    } while (false)

        // The press.
        if (action.Kind == TAction::Paste || action.Kind == TAction::PasteKey)
            clipboard->setText(action.Pasted);
        if (action.Kind == TAction::Paste) {
            fields[own]->paste();
        } else if (action.Kind == TAction::Type && action.Character) {
            QTest::keyPress(window, action.Character);
        } else {
            QTest::keyPress(window, action.Key, action.Modifiers);
        }

        QWidget *const focusAfterPress = QApplication::focusWidget();
        const int now = indexOf(focusAfterPress);
        const QString pressed[2] = {text(fields[0]), text(fields[1])};
        const QList<QPair<QString, QString>> pressErrors = FErrors.mid(errorsBefore);
        for (const auto &error : pressErrors)
            SOAK_CHECK(error.second == Application->Title(), QStringLiteral("error box caption"));

        if (focusAfterPress != focus) {
            SOAK_CHECK(action.Kind == TAction::Tab || action.Kind == TAction::BackTab,
                       QStringLiteral("the focus moved on a key other than Tab"));
            if (own >= 0) {
                // Leaving the field normalised it, or reported its text.
                ++exits;
                const TFieldRulesModel::TOutcome expected = model.Exit(own);
                if (!expected.Error) {
                    SOAK_CHECK(pressErrors.isEmpty(), QStringLiteral("leaving the field reported an error"));
                    SOAK_CHECK(pressed[own] == Q(model.Text(own)),
                               QStringLiteral("left field should hold %1").arg(Quoted(Q(model.Text(own)))));
                } else {
                    SOAK_CHECK(pressErrors.size() == 1 && pressErrors.first().first == BoxText(*expected.Error),
                               QStringLiteral("leaving should report %1").arg(Quoted(BoxText(*expected.Error))));
                    SOAK_CHECK(pressed[own] == before[own], QStringLiteral("failed exit changed the field"));
                    ++convertErrors;
                }
                SOAK_CHECK(pressed[1 - own] == before[1 - own] && pressed[1 - own] == Q(model.Text(1 - own)),
                           QStringLiteral("leaving changed the partner"));
            } else {
                SOAK_CHECK(pressErrors.isEmpty() && pressed[0] == before[0] && pressed[1] == before[1],
                           QStringLiteral("leaving the button changed something"));
            }
        } else {
            SOAK_CHECK(pressErrors.isEmpty(), QStringLiteral("a key press reported an error"));
            if (own >= 0) {
                const QString &old = before[own];
                const QString &neu = pressed[own];
                SOAK_CHECK(pressed[1 - own] == before[1 - own], QStringLiteral("a press changed the partner"));
                // Neither typing nor pasting makes a field longer than its
                // limit, unless a rule had already written a longer text.
                if (neu.size() > old.size())
                    SOAK_CHECK(neu.size() <= 10, QStringLiteral("the field grew beyond 10 characters"));
                const QString removed = old.left(selStart) + old.mid(selEnd);
                switch (action.Kind) {
                case TAction::Type: {
                    const char16_t key = action.Character ? char16_t(action.Character)
                                                          : action.Key == Qt::Key_Return ? u'\r' : u'\x1b';
                    const char16_t kept = model.Filter(own, key);
                    const QString inserted = removed.left(selStart) + QChar(kept) + removed.mid(selStart);
                    if (kept == u'\0') {
                        SOAK_CHECK(neu == old, QStringLiteral("a refused character changed the field"));
                    } else if (inserted.size() <= 10) {
                        SOAK_CHECK(neu == inserted, QStringLiteral("expected %1 after typing").arg(Quoted(inserted)));
                        model.Edit(own, std::size_t(selStart), std::size_t(selEnd - selStart), UnicodeString(1, kept),
                                   true);
                    } else {
                        SOAK_CHECK(neu == old, QStringLiteral("typing beyond the limit changed the field"));
                    }
                    break;
                }
                case TAction::Backspace:
                case TAction::Delete:
                    if (selStart != selEnd)
                        SOAK_CHECK(neu == removed, QStringLiteral("expected the selection deleted"));
                    else
                        SOAK_CHECK(neu.size() + 1 == old.size() || neu == old,
                                   QStringLiteral("a deletion removed more than one character"));
                    if (neu != old)
                        model.EditWhole(own, U(neu));
                    break;
                case TAction::Move:
                case TAction::SelectAll:
                case TAction::Tab:
                case TAction::BackTab:
                    SOAK_CHECK(neu == old, QStringLiteral("a key that types nothing changed the field"));
                    break;
                case TAction::Paste:
                case TAction::PasteKey: {
                    // Refused whole when it does not fit, never cut.
                    const QString inserted = removed.left(selStart) + action.Pasted + removed.mid(selStart);
                    if (inserted.size() > 10 && !action.Pasted.isEmpty())
                        SOAK_CHECK(neu == old, QStringLiteral("a paste that does not fit changed the field"));
                    else
                        SOAK_CHECK(neu.size() <= std::max<qsizetype>(10, old.size()),
                                   QStringLiteral("a paste grew the field beyond its limit"));
                    if (neu != old)
                        model.EditWhole(own, U(neu));
                    break;
                }
                }
            }
        }
        // The release, in whatever has the focus now. A paste from the menu
        // has no key: the field converts right after the change instead.
        const qsizetype errorsBeforeRelease = FErrors.size();
        if (action.Kind == TAction::Paste)
            QCoreApplication::processEvents();
        else if (action.Kind == TAction::Type && action.Character)
            QTest::keyRelease(window, action.Character);
        else
            QTest::keyRelease(window, action.Key, action.Modifiers);
        SOAK_CHECK(QApplication::focusWidget() == focusAfterPress, QStringLiteral("a release moved the focus"));
        const QString released[2] = {text(fields[0]), text(fields[1])};
        const QList<QPair<QString, QString>> releaseErrors = FErrors.mid(errorsBeforeRelease);
        for (const auto &error : releaseErrors)
            SOAK_CHECK(error.second == Application->Title(), QStringLiteral("error box caption"));

        // Nothing reaches the rules on the button, nor from a key pressed in
        // another control (Tab's release in the field it moved to), nor from
        // a paste from the menu that changed nothing (it announces nothing).
        const bool toRules = now >= 0 && focusAfterPress == focus
                             && !(action.Kind == TAction::Paste && pressed[now] == before[now]);
        const TFieldRulesModel::TOutcome expected = toRules ? model.KeyUp(now) : TFieldRulesModel::TOutcome{};
        if (!expected.Ran) {
            SOAK_CHECK(releaseErrors.isEmpty() && released[0] == pressed[0] && released[1] == pressed[1],
                       QStringLiteral("a release converted a settled text"));
        } else {
            ++conversions;
            if (!expected.Error) {
                SOAK_CHECK(releaseErrors.isEmpty(), QStringLiteral("the conversion reported an error"));
            } else {
                // QTest releases the modifiers after the key, each one more
                // key release in the field; the text that failed is settled,
                // so only the first reports it.
                SOAK_CHECK(releaseErrors.size() == 1 && releaseErrors.first().first == BoxText(*expected.Error),
                           QStringLiteral("the release should report %1 once").arg(Quoted(BoxText(*expected.Error))));
                ++(expected.Error->front() == u'\'' ? convertErrors : overflows);
            }
            // The field as the minus rule left it, the partner converted
            // into, or as it was where the rule failed.
            SOAK_CHECK(released[now] == Q(model.Text(now)),
                       QStringLiteral("the field should show %1").arg(Quoted(Q(model.Text(now)))));
            SOAK_CHECK(released[1 - now] == Q(model.Text(1 - now)),
                       QStringLiteral("partner should show %1").arg(Quoted(Q(model.Text(1 - now)))));
            if (released[1 - now].size() > 10)
                ++longTexts;
        }
        if (released[0] != pressed[0] || released[1] != pressed[1])
            SOAK_CHECK(now >= 0, QStringLiteral("texts changed without a field focused"));
#undef SOAK_CHECK

        if (n % 64 == 0) {
            QCoreApplication::processEvents();
            QVERIFY(FForm->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    qInfo("keystroke soak: %d conversions, %d exits, %d conversion errors, %d overflows, "
          "%d partner texts over 10 characters",
          conversions, exits, convertErrors, overflows, longTexts);
    // The run must have reached the error paths it is meant to watch.
    QVERIFY(convertErrors > 0);
    QVERIFY(overflows > 0);
    // The application is still alive and answers.
    bool answered = false;
    QTimer::singleShot(0, this, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
