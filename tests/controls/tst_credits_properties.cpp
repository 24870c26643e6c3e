// The scrolling credits as a form layout sets them: the properties it names,
// in its order, and what a new control draws before any layout sets it.

#include "CreditsTestSupport.h"

#include <QMetaProperty>
#include <QTest>

#include <memory>

namespace {

QStringList Errors;

} // namespace

class TestCreditsProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newControlDrawsItsWholeArea();
    void layoutProperties_data();
    void layoutProperties();
    void aboutLayoutOrder();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsProperties::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsProperties::init()
{
    Errors.clear();
}

// A new control, before any layout sets it, draws a whole frame of its own
// size at once, the border on its last row and column; the About window's
// layout makes it a pixel taller, and its frame follows to the last row. Its
// timer waits, at the interval it reports.
void TestCreditsProperties::newControlDrawsItsWholeArea()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    QVERIFY(!c.Animate());
    QVERIFY(!f.Timer()->isActive());
    QCOMPARE(f.Timer()->interval(), int(c.Interval()));

    const QRgb border = ResolveColor(c.BorderColor(), c.palette()).rgb();
    const QRgb background = ResolveColor(c.BackgroundColor(), c.palette()).rgb();
    QVERIFY(border != background);
    for (const QSize size : {c.size(), QSize(c.width(), c.height() + 1)}) {
        c.resize(size);
        c.Paint();
        QVERIFY(!f.Canvas->OfKind("TextOut").isEmpty());
        const QImage frame = c.grab().toImage();
        QCOMPARE(frame.size(), size);
        const int right = size.width() - 1, bottom = size.height() - 1;
        QCOMPARE(frame.pixel(right, bottom), border);
        QCOMPARE(frame.pixel(right / 2, bottom), border);
        QCOMPARE(frame.pixel(right, bottom / 2), border);
        QCOMPARE(frame.pixel(1, bottom - 1), background);
        QCOMPARE(frame.pixel(right - 1, bottom - 1), background);
    }
    QVERIFY(f.Shown.isEmpty());
}

void TestCreditsProperties::layoutProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("Credits") << "Credits" << int(QMetaType::QStringList);
    QTest::newRow("CreditsFont") << "CreditsFont" << int(QMetaType::QFont);
    QTest::newRow("BackgroundColor") << "BackgroundColor" << int(QMetaType::Int);
    QTest::newRow("BorderColor") << "BorderColor" << int(QMetaType::Int);
    QTest::newRow("Animate") << "Animate" << int(QMetaType::Bool);
    QTest::newRow("Interval") << "Interval" << int(QMetaType::UInt);
    QTest::newRow("ShowBorder") << "ShowBorder" << int(QMetaType::Bool);
    QTest::newRow("Visible is the control's own") << "Visible" << int(QMetaType::Bool);
    QTest::newRow("BackgroundImage") << "BackgroundImage" << int(QMetaType::QPixmap);
}

void TestCreditsProperties::layoutProperties()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    const QMetaObject &meta = TScrollingCredits::staticMetaObject;
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    QVERIFY2(index >= 0, qPrintable(name));
    const QMetaProperty property = meta.property(index);
    QCOMPARE(property.metaType().id(), type);
    QVERIFY(property.isReadable());
    QVERIFY(property.isWritable());
    // Declared on the control, not inherited from QWidget ("visible").
    QVERIFY(index >= meta.propertyOffset());
}

void TestCreditsProperties::aboutLayoutOrder()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    const QStringList lines = {"&b&uCalorimo v.1.2", "Plain", "&c0,255,255; someone@example.org",
                               "", "Scrolling Credits by", "&bmaker@example.org"};
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);

    // What the form layout's generated code does, in the layout's order.
    QVERIFY(c.setProperty("Credits", lines));
    QVERIFY(c.setProperty("CreditsFont", font));
    QVERIFY(c.setProperty("BackgroundColor", int(clBlack)));
    QVERIFY(c.setProperty("BorderColor", int(clWhite)));
    QVERIFY(c.setProperty("Animate", true));
    QVERIFY(c.setProperty("Interval", 50)); // an int, as the layout's number is
    QVERIFY(c.setProperty("ShowBorder", true));

    QCOMPARE(c.Credits(), lines);
    QCOMPARE(c.CreditsFont().Name, QStringLiteral("Tahoma"));
    QCOMPARE(c.CreditsFont().Height, -11); // 8 points at 96 pixels per inch
    QCOMPARE(c.CreditsFont().Color, clWhite);
    QVERIFY(c.Animate());
    QVERIFY(f.Timer()->isActive());
    QCOMPARE(f.Timer()->interval(), 50);
    QCOMPARE(f.Shown.size(), 1); // line 0, by the paint of SetAnimate
    QCOMPARE(f.Shown[0].second, QStringLiteral("Calorimo v.1.2"));
    QCOMPARE(Errors, QStringList());

    QCOMPARE(c.property("Credits").toStringList(), lines);
    QCOMPARE(c.property("CreditsFont").value<QFont>().pixelSize(), 11);
    QCOMPARE(c.property("Interval").toUInt(), 50u);
}

QTEST_MAIN(TestCreditsProperties)
#include "tst_credits_properties.moc"
