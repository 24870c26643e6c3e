// How the scrolling credits' failures reach the error box: a malformed line,
// a raising handler, a control without a parent, each reported once where a
// frame would report it twenty times a second.

#include "CreditsTestSupport.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QStringList Errors;

template<class F>
QString RaisedMessage(F &&f)
{
    try {
        f();
    } catch (const EInvalidOperation &e) {
        return QString::fromStdU16String(e.Message());
    } catch (...) {
        return QStringLiteral("(another exception)");
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

class TestCreditsFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void malformedLine_data();
    void malformedLine();
    void raisingShowCreditHandler();
    void noParent();
    void timerReportsRepeatedFailureOnce();
    void failuresReachTheErrorBox();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsFailures::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsFailures::init()
{
    Errors.clear();
}

void TestCreditsFailures::malformedLine_data()
{
    QTest::addColumn<bool>("animate");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("still layout")
        << false << QStringList{"FillRect", "TextHeight", "TextWidth", "TextOut"};
    // Line 0 is above the top edge: read and measured, not drawn.
    QTest::newRow("animated, above the top edge")
        << true << QStringList{"FillRect", "TextHeight", "TextWidth"};
}

void TestCreditsFailures::malformedLine()
{
    QFETCH(bool, animate);
    QFETCH(QStringList, kinds);
    TFixture f({}, 20);
    TScrollingCredits &c = *f.Credits;
    const int L = L20(), Lp = LPrime();
    const QStringList lines = {"Good", "&c255,255,0Make", "After"};
    QImage shown;
    if (animate) {
        // Animating first: a still paint of these lines would fail at once.
        c.SetAnimate(true);
        c.SetCredits(lines);
        f.Tick(Lp + L - 1); // the last frame that reaches line 0 only
        shown = c.grab().toImage();
        QCOMPARE(Errors, QStringList());
        f.Tick(H + 2 * L);  // lines 0 and 1 now lie above the top edge
        f.Canvas->Ops.clear();
        f.Tick();
    } else {
        c.Paint();
        shown = c.grab().toImage();
        // The still frame that SetCredits paints fails at once.
        QVERIFY(c.setProperty("Credits", lines));
        QCOMPARE(Errors, QStringList{NotInteger("0Make")});
        f.Canvas->Ops.clear();
        c.grab(); // a paint event composes the failing frame again
    }

    // Every paint stops at the malformed line: no later line, no border.
    QCOMPARE(f.Canvas->Kinds(), kinds);
    QCOMPARE(f.Canvas->Ops.last().Text, QStringLiteral("Good"));
    // Nothing of the failing frames reached the screen.
    QCOMPARE(c.grab().toImage(), shown);
    QCOMPARE(Errors, QStringList{NotInteger("0Make")});

    if (animate) {
        // New lines do not start a new pass: line 0 counts as reported (by
        // the default lines' paint), line 1 never is. The timing goes on.
        QCOMPARE(f.Shown, (QList<QPair<int, QString>>{{0, "TScrollingCredits"}}));
        f.Tick(H + Lp + 3 * L + 2 - f.Ticks);
        QCOMPARE(f.PassEnds, QList<int>{H + Lp + 3 * L + 2});
        QCOMPARE(Errors.size(), 1);
    }

    // Reported once, until the lines are given again.
    QVERIFY(c.setProperty("Credits", lines));
    if (animate)
        f.Tick(L); // the rewound scroll reaches line 1 again
    QCOMPARE(Errors, (QStringList{NotInteger("0Make"), NotInteger("0Make")}));
}

void TestCreditsFailures::raisingShowCreditHandler()
{
    TFixture f({"One", "Two"});
    QStringList calls;
    bool raise = true;
    f.Credits->OnShowCredit = [&](QObject *, const QString &text) {
        calls << text;
        if (raise)
            throw Exception(u"Handler failed");
    };
    QVERIFY(f.Credits->setProperty("Animate", true));
    QCOMPARE(f.Canvas->OfKind("Rectangle").size(), 0); // the paint ended there
    QCOMPARE(Errors, QStringList{"Handler failed."});

    // Still not reported: every paint tries again, one error box in all.
    f.Tick(10);
    QCOMPARE(calls, QStringList(11, "One"));
    QCOMPARE(Errors.size(), 1);

    raise = false;
    f.Tick();
    QCOMPARE(calls.size(), 12);
    f.Tick();
    QCOMPARE(calls.size(), 12); // now reported
    QCOMPARE(f.Canvas->OfKind("Rectangle").size(), 2);
}

void TestCreditsFailures::noParent()
{
    TScrollingCredits c;
    c.setObjectName(QStringLiteral("Lonely"));
    auto canvas = std::make_unique<TRecordingCanvas>();
    TRecordingCanvas *recorder = canvas.get();
    c.SetBitmapCanvas(std::move(canvas));
    int passEnds = 0;
    c.AfterLastCredit = [&](QObject *) { ++passEnds; };
    const QString expected = QStringLiteral("Control 'Lonely' has no parent window");

    QCOMPARE(RaisedMessage([&] { c.SetAnimate(true); }), expected);
    QVERIFY(!c.Animate());
    QVERIFY(!c.findChild<QTimer *>()->isActive());
    QVERIFY(recorder->Ops.isEmpty());
    QCOMPARE(RaisedMessage([&] { c.Reset(); }), expected);
    // The lines are taken; only their frame cannot be shown.
    QCOMPARE(RaisedMessage([&] { c.SetCredits({}); }), expected);
    QVERIFY(c.Credits().isEmpty());
    // With no lines, a second tick that had moved the scroll would end the pass.
    QCOMPARE(RaisedMessage([&] { c.TimerFired(nullptr); }), expected);
    QCOMPARE(RaisedMessage([&] { c.TimerFired(nullptr); }), expected);
    QCOMPARE(passEnds, 0);

    // The frame itself is complete; only showing it fails.
    recorder->Ops.clear();
    QCOMPARE(RaisedMessage([&] { c.Paint(); }), expected);
    QCOMPARE(recorder->Kinds(), (QStringList{"FillRect", "TextHeight", "Rectangle"}));

    // Through the property system the error goes to the error box instead.
    QVERIFY(c.setProperty("Animate", true));
    QVERIFY(!c.Animate());
    QCOMPARE(Errors, QStringList{expected + "."});
}

void TestCreditsFailures::timerReportsRepeatedFailureOnce()
{
    TFixture f({"One"});
    f.Credits->SetAnimate(true);
    QTimer *timer = f.Timer();
    QVERIFY(timer->isActive());
    // Taken out of its window while running: every tick fails.
    f.Credits->setParent(nullptr);
    std::unique_ptr<TScrollingCredits> owned(f.Credits);
    for (int i = 0; i < 5; ++i)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(Errors, QStringList{"Control 'ScrollingCredits1' has no parent window."});
}

// What fails inside the control's own events reaches the error box by
// itself, also while a form layout sets the properties (before the window
// could connect anything): a malformed line of the layout's, once for those
// lines however many frames reach it; a raising click handler, at every click.
void TestCreditsFailures::failuresReachTheErrorBox()
{
    QWidget parent;
    auto *c = new TScrollingCredits(&parent);
    const QString malformed = NotInteger("");
    // What the layout's generated code does, the lines first.
    QVERIFY(c->setProperty("Credits", QStringList{"Good", "&c1,2;Bad"}));
    QCOMPARE(Errors, QStringList{malformed});
    QVERIFY(c->setProperty("CreditsFont", QFont(QStringLiteral("Tahoma"))));
    QVERIFY(c->setProperty("Animate", false));
    c->grab();
    QCOMPARE(Errors, QStringList{malformed});
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Errors, QStringList{malformed});

    int clicks = 0;
    c->OnClick = [&](QObject *) {
        ++clicks;
        throw Exception(u"Click failed");
    };
    c->OnDblClick = [&](QObject *) { throw Exception(u"Double click failed"); };
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 2);
    c->OnClick = {};
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(Errors, (QStringList{malformed, "Click failed.", "Click failed.", "Double click failed."}));
}

QTEST_MAIN(TestCreditsFailures)
#include "tst_credits_failures.moc"
