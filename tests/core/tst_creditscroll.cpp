// The credits' scroll model: which lines a frame reaches, draws and reports,
// the tick counts of a pass, and what a restart and a rewind keep.

#include "CreditScroll.h"

#include <QList>
#include <QTest>

#include <climits>

namespace {

// What a frame does with the model: the lines it handles and, of those, the
// ones it reports, each marked reported as its handler returns.
QList<int> ReportFrame(TCreditScroll &Scroll, bool Animated, int Count, int LineHeight, int Height)
{
    QList<int> reported;
    const int end = Scroll.FrameEnd(Animated, Count, LineHeight, Height);
    for (int i = 0; i < end; ++i)
        if (Scroll.Reports(Animated, i, LineHeight)) {
            reported << i;
            Scroll.Reported(i);
        }
    return reported;
}

struct TReport
{
    int Tick;
    int Line;
    bool operator==(const TReport &) const = default;
};

// Animation switched on and run for Ticks ticks: the frame of every tick, and
// the switch's own frame at tick 0. StartHeight is the line height measured
// when switching on (the control's own font, which may differ).
struct TRun
{
    QList<TReport> Reports;
    QList<int> PassEnds;
};

TRun Animate(int Count, int LineHeight, int StartHeight, int Height, int Ticks)
{
    TCreditScroll scroll;
    TRun run;
    scroll.Restart(StartHeight, Height);
    for (int tick = 0; tick <= Ticks; ++tick) {
        if (tick > 0) {
            if (scroll.PassOver(Count, LineHeight)) {
                run.PassEnds << tick;
                scroll.Rewind(Height);
            } else {
                scroll.Advance();
            }
        }
        for (int line : ReportFrame(scroll, true, Count, LineHeight, Height))
            run.Reports << TReport{tick, line};
    }
    return run;
}

} // namespace

namespace QTest {
template<>
char *toString(const TReport &Report)
{
    return qstrdup(qPrintable(QStringLiteral("line %1 at tick %2").arg(Report.Line).arg(Report.Tick)));
}
} // namespace QTest

class TestCreditScroll : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    void pass_data();
    void pass();
    void restartKeepsThePass();
    void farEdges();
};

void TestCreditScroll::frame_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<int>("tpos");
    QTest::addColumn<int>("lastShown");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("drawn");
    QTest::addColumn<QList<int>>("reported");
    // Lines 13 pixels high throughout.
    QTest::newRow("after a rewind: line 0 wholly below, reported, the loop stops")
        << true << 201 << -1 << 3 << 201 << 1 << QList<int>{0} << QList<int>{0};
    QTest::newRow("the same, line 0 already reported")
        << true << 201 << 0 << 3 << 201 << 1 << QList<int>{0} << QList<int>{};
    QTest::newRow("line 0 ends one pixel past the bottom: line 1 not reached")
        << true << 189 << 0 << 3 << 201 << 1 << QList<int>{0} << QList<int>{};
    QTest::newRow("line 0 ends at the bottom edge: line 1 reported")
        << true << 188 << 0 << 3 << 201 << 2 << QList<int>{0, 1} << QList<int>{1};
    QTest::newRow("lines above the top edge are read but never reported")
        << true << -20 << -1 << 5 << 30 << 4 << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("the last line's last row still shows")
        << true << -38 << 1 << 3 << 201 << 3 << QList<int>{2} << QList<int>{2};
    QTest::newRow("every line above the top edge: all read, none drawn")
        << true << -39 << 1 << 3 << 201 << 3 << QList<int>{} << QList<int>{};
    QTest::newRow("no lines") << true << 201 << -1 << 0 << 201 << 0 << QList<int>{} << QList<int>{};
    QTest::newRow("still layout: every line drawn, far below too, none reported")
        << false << 201 << -1 << 20 << 201 << 20
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19} << QList<int>{};
}

void TestCreditScroll::frame()
{
    QFETCH(bool, animated);
    QFETCH(int, tpos);
    QFETCH(int, lastShown);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(int, end);
    QFETCH(QList<int>, drawn);
    QFETCH(QList<int>, reported);
    constexpr int lh = 13;

    TCreditScroll scroll;
    scroll.TPos = tpos;
    scroll.LastShownIndex = lastShown;
    QCOMPARE(scroll.FrameEnd(animated, count, lh, height), end);
    QList<int> drawnLines;
    for (int i = 0; i < end; ++i) {
        QCOMPARE(scroll.LineTop(animated, i, lh), (animated ? tpos : 4) + i * lh);
        if (scroll.Drawn(animated, i, lh))
            drawnLines << i;
    }
    QCOMPARE(drawnLines, drawn);
    QCOMPARE(ReportFrame(scroll, animated, count, lh, height), reported);
    QCOMPARE(scroll.LastShownIndex, reported.isEmpty() ? lastShown : reported.last());
    // Reported once a pass: the same frame again reports nothing.
    QCOMPARE(ReportFrame(scroll, animated, count, lh, height), QList<int>{});
    QCOMPARE(scroll.TPos, tpos);
    QCOMPARE(scroll.YPos, 4);
}

// A pass that starts at S ends at the (S + n L + 2)-th tick; line 0 is
// reported by the first frame of a pass, every later line in the frame where
// its top reaches the bottom edge. The next pass starts at the bottom edge.
void TestCreditScroll::pass_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lh");
    QTest::addColumn<int>("startLh");
    QTest::addColumn<int>("height");
    QTest::newRow("no lines") << 0 << 13 << 14 << 201;
    QTest::newRow("one line") << 1 << 13 << 13 << 201;
    QTest::newRow("three lines, switched on in another font") << 3 << 24 << 14 << 201;
    QTest::newRow("more lines than fit") << 40 << 13 << 14 << 201;
    QTest::newRow("a control lower than a line") << 4 << 13 << 14 << 5;
}

void TestCreditScroll::pass()
{
    QFETCH(int, count);
    QFETCH(int, lh);
    QFETCH(int, startLh);
    QFETCH(int, height);
    const int firstEnd = height + startLh + count * lh + 2;
    const int secondEnd = firstEnd + height + count * lh + 2;

    const TRun run = Animate(count, lh, startLh, height, secondEnd);
    QCOMPARE(run.PassEnds, (QList<int>{firstEnd, secondEnd}));
    QList<TReport> expected;
    for (int pass = 0; pass < 2; ++pass) {
        const int start = pass == 0 ? 0 : firstEnd;
        const int startTop = pass == 0 ? height + startLh : height;
        for (int i = 0; i < count; ++i) {
            // Top at the bottom edge: startTop - t + i lh = height.
            const int tick = i == 0 ? start : start + startTop - height + i * lh;
            expected << TReport{tick, i};
        }
    }
    if (count > 0)
        expected << TReport{secondEnd, 0};
    QCOMPARE(run.Reports, expected);
}

// Switching the animation on again starts the scroll one line below the
// bottom edge but not a new pass: the lines reported stay so.
void TestCreditScroll::restartKeepsThePass()
{
    constexpr int lh = 13, height = 100;
    TCreditScroll scroll;
    scroll.Restart(lh, height);
    QCOMPARE(scroll.TPos, height + lh);
    QCOMPARE(ReportFrame(scroll, true, 3, lh, height), QList<int>{0});
    for (int i = 0; i < 2 * lh; ++i)
        scroll.Advance();
    QCOMPARE(ReportFrame(scroll, true, 3, lh, height), QList<int>{1});

    scroll.Restart(lh, height);
    QCOMPARE(scroll.TPos, height + lh);
    QCOMPARE(scroll.LastShownIndex, 1);
    QList<int> reported;
    for (int i = 0; i < 3 * lh; ++i) {
        scroll.Advance();
        reported << ReportFrame(scroll, true, 3, lh, height);
    }
    QCOMPARE(reported, QList<int>{2});

    scroll.Rewind(height);
    QCOMPARE(scroll.TPos, height);
    QCOMPARE(scroll.LastShownIndex, -1);
    QCOMPARE(ReportFrame(scroll, true, 3, lh, height), QList<int>{0});
}

// Positions far from the control stay exact: a long list of tall lines does
// not wrap round, and the scroll stops at the lowest position it can hold.
void TestCreditScroll::farEdges()
{
    TCreditScroll scroll;
    scroll.TPos = -1;
    QVERIFY(!scroll.PassOver(1 << 20, 1 << 12)); // 2^32 pixels of lines
    QCOMPARE(scroll.FrameEnd(true, 1 << 20, 1 << 12, 201), 1);
    QVERIFY(scroll.Drawn(true, 0, 1 << 12));
    QVERIFY(scroll.Drawn(true, (1 << 20) - 1, 1 << 12));
    scroll.TPos = INT_MIN;
    scroll.Advance();
    QCOMPARE(scroll.TPos, INT_MIN);
    QVERIFY(scroll.PassOver(INT_MAX, 1));
    scroll.Restart(INT_MAX, INT_MAX);
    QCOMPARE(scroll.TPos, INT_MAX);
}

QTEST_GUILESS_MAIN(TestCreditScroll)
#include "tst_creditscroll.moc"
