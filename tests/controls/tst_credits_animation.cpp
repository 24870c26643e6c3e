// The scrolling credits' animation, counted in timer ticks: how long a pass
// lasts, which tick reports each line, and what Animate, Visible, Reset,
// Interval and a paint event do to the scroll and the timer.

#include "CreditsTestSupport.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QStringList Errors;

} // namespace

class TestCreditsAnimation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void passLength_data();
    void passLength();
    void reportSequenceAcrossRewind();
    void animateTwiceRestartsWithoutReporting();
    void visibleOffAndOnStartsNewPass();
    void resetChangesNothingOnScreen();
    void intervalAndTimer();
    void paintEventOnlyDraws();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsAnimation::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsAnimation::init()
{
    Errors.clear();
}

void TestCreditsAnimation::passLength_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty list") << QStringList();
    QTest::newRow("one line") << QStringList{"One"};
    QTest::newRow("three lines, one empty") << QStringList{"One", "", "&bThree"};
}

void TestCreditsAnimation::passLength()
{
    QFETCH(QStringList, lines);
    TFixture f({}, 20);
    f.Credits->SetCredits(lines);
    const qsizetype n = lines.size();
    const int L = L20();
    QVERIFY(L != LPrime());

    f.Credits->SetAnimate(true);
    // A pass that starts at S ends at its (S + n x L + 2)-th tick: the first
    // starts at H + L', every later one at H.
    const int first = H + LPrime() + int(n) * L + 2;
    const int later = H + int(n) * L + 2;
    f.Tick(first + 2 * later);
    QCOMPARE(f.PassEnds, (QList<int>{first, first + later, first + 2 * later}));
    if (n == 0)
        QVERIFY(f.Shown.isEmpty());
    else
        QCOMPARE(f.Shown.size(), 3 * n + 1);
}

void TestCreditsAnimation::reportSequenceAcrossRewind()
{
    TFixture f({"One", "&bTwo", "&c0,255,255;Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + Lp); // below the bottom edge

    const int end = H + Lp + 3 * L + 2;
    f.Tick(end + 2 * L);
    // Line 0 by the first paint of a pass, each later line when its top
    // reaches the bottom edge; after the pass, the same again from H.
    const QList<QPair<int, QString>> expected = {
        {0, "One"}, {Lp + L, "Two"}, {Lp + 2 * L, "Three"},
        {end, "One"}, {end + L, "Two"}, {end + 2 * L, "Three"}};
    QCOMPARE(f.Shown, expected);
    QCOMPARE(f.PassEnds, QList<int>{end});

    // The rewind's frame puts line 0 at H.
    f.Canvas->Ops.clear();
    f.Tick(H + 3 * L + 2);
    QCOMPARE(f.PassEnds.size(), 2);
    QCOMPARE(f.Canvas->OfKind("TextOut").last().Y, H);
}

void TestCreditsAnimation::animateTwiceRestartsWithoutReporting()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L);
    QCOMPARE(f.Shown.size(), 2);

    // The ticks gave the control's canvas the credits font: now H + L.
    f.Canvas->Ops.clear();
    f.Credits->SetAnimate(true);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + L);
    QCOMPARE(f.Shown.size(), 2);

    // Line 1 reaches the bottom edge again unreported; line 2 comes next.
    const int restart = f.Ticks;
    f.Tick(3 * L - 1);
    QCOMPARE(f.Shown.size(), 2);
    f.Tick();
    QCOMPARE(f.Shown.last(), qMakePair(restart + 3 * L, QStringLiteral("Three")));
}

void TestCreditsAnimation::visibleOffAndOnStartsNewPass()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L);
    QCOMPARE(f.Shown.size(), 2);

    f.Credits->SetVisible(false);
    QVERIFY(!f.Timer()->isActive());
    QVERIFY(!f.Credits->isHidden()); // the widget itself stays
    f.Canvas->Ops.clear();
    f.Credits->Paint();
    // Invisible: the scroll goes on from H (a rewind), nothing is drawn or
    // reported, and the pass still ends on time.
    const int from = f.Ticks;
    f.Tick(H + 3 * L + 2);
    QCOMPARE(f.PassEnds, QList<int>{from + H + 3 * L + 2});
    QVERIFY(f.Canvas->Ops.isEmpty());
    QCOMPARE(f.Shown.size(), 2);

    f.Tick(5);
    f.Credits->SetVisible(true);
    QVERIFY(f.Timer()->isActive());
    f.Tick();
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H - 1);
    QCOMPARE(f.Shown.last(), qMakePair(f.Ticks, QStringLiteral("One")));
    QCOMPARE(f.Shown.size(), 3);
}

void TestCreditsAnimation::resetChangesNothingOnScreen()
{
    TFixture f({"One", "Two"}, 20);
    const int L = L20();
    f.Credits->SetAnimate(true);
    f.Tick(5);
    f.Canvas->Ops.clear();

    f.Credits->Reset();
    QVERIFY(f.Canvas->Ops.isEmpty());
    QVERIFY(f.Timer()->isActive());

    f.Tick();
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + L - 1);
    QCOMPARE(f.Shown.size(), 1); // line 0 stays reported
}

void TestCreditsAnimation::intervalAndTimer()
{
    TFixture f({"One"});
    TScrollingCredits &c = *f.Credits;
    QTimer *timer = f.Timer();

    c.SetInterval(120);
    QCOMPARE(timer->interval(), 120);
    QVERIFY(!timer->isActive());
    c.SetAnimate(true);
    QVERIFY(timer->isActive());
    f.Canvas->Ops.clear();
    c.SetInterval(30);
    QCOMPARE(timer->interval(), 30);
    QVERIFY(timer->isActive());
    QVERIFY(f.Canvas->Ops.isEmpty()); // the speed changes, nothing repaints

    // A zero interval would make a QTimer fire continuously.
    c.SetInterval(0);
    QVERIFY(!timer->isActive());
    QVERIFY(c.Animate());
    c.SetAnimate(true);
    QVERIFY(!timer->isActive());
    c.SetInterval(50);
    QVERIFY(timer->isActive());

    c.SetVisible(false);
    QVERIFY(!timer->isActive());
    c.SetAnimate(true); // on whatever Visible is
    QVERIFY(timer->isActive());
    c.SetAnimate(false);
    QVERIFY(!timer->isActive());
    c.SetVisible(true); // becoming visible runs the timer only when animating
    QVERIFY(!timer->isActive());
}

// A paint event draws the state as it stands: it reports no line, however
// new to the frame, and moves nothing. The next tick reports what it shows.
void TestCreditsAnimation::paintEventOnlyDraws()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L - 1); // line 1's top is one pixel below the bottom edge
    QCOMPARE(f.Shown.size(), 1);

    // A smaller font brings line 1 up into the frame.
    TFont font = f.Credits->CreditsFont();
    font.Height = -11;
    f.Credits->SetCreditsFont(font);
    f.Canvas->Ops.clear();
    f.Credits->grab();
    QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QVERIFY(outs.size() >= 2);
    QCOMPARE(outs[1].Text, QStringLiteral("Two"));
    QCOMPARE(f.Shown.size(), 1);

    const int top = outs[0].Y;
    f.Canvas->Ops.clear();
    f.Tick();
    QCOMPARE(f.Shown.last(), qMakePair(f.Ticks, QStringLiteral("Two")));
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, top - 1);
}

QTEST_MAIN(TestCreditsAnimation)
#include "tst_credits_animation.moc"
