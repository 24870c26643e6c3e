// The scrolling credits on the screen: a paint event copies the composed
// frame or composes one, the parent shows through while the control is off,
// and the mouse's clicks.

#include "CreditsTestSupport.h"

#include <QTest>

#include <memory>

namespace {

QStringList Errors;

} // namespace

class TestCreditsScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void paintEventBlitsOrComposes();
    void offShowsTheParent();
    void clicks();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsScreen::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsScreen::init()
{
    Errors.clear();
}

void TestCreditsScreen::paintEventBlitsOrComposes()
{
    TFixture f({"Text"});
    TScrollingCredits &c = *f.Credits;
    c.Paint();
    QCOMPARE(f.Canvas->Frames(), 1);
    c.grab(); // copies the fresh frame
    QCOMPARE(f.Canvas->Frames(), 1);

    // A plain invalidation composes in the paint event.
    c.SetBackgroundColor(clRed);
    QCOMPARE(f.Canvas->Frames(), 1);
    QCOMPARE(c.grab().toImage().pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(f.Canvas->Frames(), 2);
    c.grab(); // a repaint without a fresh frame composes again
    QCOMPARE(f.Canvas->Frames(), 3);

    // System colours follow the palette.
    c.SetBackgroundColor(clBtnFace);
    QCOMPARE(c.grab().toImage().pixel(10, 10), c.palette().color(QPalette::Button).rgb());
    c.SetShowBorder(false);
    QCOMPARE(c.grab().toImage().pixel(0, 0), c.palette().color(QPalette::Button).rgb());

    // Invisible: nothing is composed at all.
    c.SetVisible(false);
    const qsizetype before = f.Canvas->Frames();
    c.Paint();
    c.grab();
    QCOMPARE(f.Canvas->Frames(), before);
}

// A shown frame covers the control, so nothing is painted under it; while
// the control is off the parent's own painting shows through again.
void TestCreditsScreen::offShowsTheParent()
{
    QWidget parent;
    parent.resize(400, 260);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    auto *c = new TScrollingCredits(&parent);
    c->move(10, 10);
    const QPoint inside(12, 110); // background, left of every centred line
    const auto shown = [&] { return QColor(parent.grab().toImage().pixel(inside)); };

    QCOMPARE(shown(), QColor(Qt::black));
    c->SetVisible(false);
    QCOMPARE(shown(), QColor(Qt::red));
    c->SetVisible(true);
    c->Paint();
    QCOMPARE(shown(), QColor(Qt::black));
}

void TestCreditsScreen::clicks()
{
    TFixture f;
    int clicks = 0, doubleClicks = 0;
    f.Credits->OnClick = [&](QObject *) { ++clicks; };
    f.Credits->OnDblClick = [&](QObject *) { ++doubleClicks; };
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    QTest::mouseClick(f.Credits, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(f.Credits, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 1);
    QTest::mouseDClick(f.Credits, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(doubleClicks, 1);
}

QTEST_MAIN(TestCreditsScreen)
#include "tst_credits_screen.moc"
