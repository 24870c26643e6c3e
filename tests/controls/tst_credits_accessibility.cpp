// The scrolling credits as a screen reader meets them: the lines without their
// markup, read-only, and every change of the text and of the scrolling heard.

#include "AccessibilityTestSupport.h"
#include "CreditsTestSupport.h"

#include <QAccessible>
#include <QTest>

#include <climits>
#include <memory>

namespace {

QStringList Errors;

} // namespace

class TestCreditsAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void accessibleDescription();
    void accessibleText();
    void accessibleAnimation();
    void scrollAnnouncesNothing();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsAccessibility::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsAccessibility::init()
{
    Errors.clear();
}

void TestCreditsAccessibility::accessibleDescription()
{
    TFixture f;
    const QStringList texts = f.Credits->accessibleDescription().split(u'\n');
    QCOMPARE(texts.size(), 15);
    QCOMPARE(texts[0], QStringLiteral("TScrollingCredits"));
    QCOMPARE(texts[2], QString());
    QCOMPARE(texts[8], QStringLiteral("with &c[red],[green],[blue];"));
    QCOMPARE(texts[10], QStringLiteral("And put that ampersand in with &&"));
    QVERIFY(f.Credits->setProperty("Credits", QStringList{"&b&uTitle", "&c0,255,255; cyan", "&c1,2;Broken", "a && b"}));
    QCOMPARE(f.Credits->accessibleDescription(),
             QStringLiteral("Title\n cyan\n&c1,2;Broken\na & b"));
    QCOMPARE(Errors, QStringList{NotInteger("")});
}

// A screen reader reads the lines without their markup, as static text, each
// where it stands in the still layout, in order: one line height apart,
// top down, as wide as the control; a line below the bottom edge has no
// place on the screen.
void TestCreditsAccessibility::accessibleText()
{
    TFixture f({"&b&uTitle", "&c0,255,255; cyan", "&c1,2;Broken", "a && b"});
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f.Credits);
    QVERIFY(accessible);
    const QString lines = QStringLiteral("Title\n cyan\n&c1,2;Broken\na & b");
    QCOMPARE(accessible->role(), QAccessible::Grouping);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Credits"));
    QCOMPARE(accessible->text(QAccessible::Description), lines);
    QCOMPARE(accessible->text(QAccessible::Value), lines);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(!accessible->state().animated);

    QStringList names;
    int previousTop = INT_MIN;
    const QRect control(f.Credits->mapToGlobal(QPoint(0, 0)), f.Credits->size());
    QCOMPARE(accessible->childCount(), 4);
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface *line = accessible->child(i);
        QVERIFY(line);
        QCOMPARE(line->role(), QAccessible::StaticText);
        QCOMPARE(line->parent(), accessible);
        QCOMPARE(accessible->indexOfChild(line), i);
        names << line->text(QAccessible::Name);
        const QRect place = line->rect();
        QVERIFY2(control.contains(place) && place.width() == control.width() && place.top() > previousTop,
                 qPrintable(QString::number(i)));
        QCOMPARE(accessible->childAt(place.center().x(), place.center().y()), line);
        previousTop = place.top();
    }
    QCOMPARE(names, QStringList({"Title", " cyan", "&c1,2;Broken", "a & b"}));

    // Thirty lines do not fit: the last ones have no place.
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("Line %1").arg(i);
    f.Credits->SetCredits(many);
    QCOMPARE(accessible->childCount(), 30);
    QVERIFY(!accessible->child(0)->rect().isEmpty());
    QVERIFY(accessible->child(29)->rect().isEmpty());
    QVERIFY(accessible->child(29)->state().offscreen);
    QCOMPARE(accessible->child(29)->text(QAccessible::Name), QStringLiteral("Line 29"));
}

// The state says whether the lines scroll, and a screen reader
// hears of every change of that, and of every change of the text.
void TestCreditsAccessibility::accessibleAnimation()
{
    TFixture f({"One", "Two"});
    TScrollingCredits &c = *f.Credits;
    // Shown, so that only the control's own Visible can hide it.
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&c);
    QVERIFY(accessible);
    TAccessibilityListener listener;
    QVERIFY(listener.Active());

    // A group either way, which a screen reader reads in a dialog.
    const auto scrolling = [&](bool expected) {
        return accessible->role() == QAccessible::Grouping && accessible->state().animated == expected;
    };
    // Only the control's own announcements, as the names of the states that
    // changed: showing the parent and moving the focus make Qt's.
    const auto stateChanges = [&] {
        QList<QStringList> result;
        for (const TAccessibleEventRecord &event : listener.Events(QAccessible::StateChanged, &c))
            result << StateNames(event.Changed);
        listener.Clear();
        return result;
    };
    const QStringList animated = {"animated"};
    const QStringList animatedAndShown = {"animated", "invisible"};

    c.SetAnimate(true);
    QVERIFY(scrolling(true));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
    c.SetAnimate(true); // already so: nothing to announce
    QCOMPARE(stateChanges(), QList<QStringList>());

    c.SetInterval(0); // the text stands still
    QVERIFY(scrolling(false));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
    c.SetInterval(50);
    QVERIFY(scrolling(true));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});

    c.SetVisible(false);
    QVERIFY(scrolling(false));
    QVERIFY(accessible->state().invisible);
    QCOMPARE(stateChanges(), QList<QStringList>{animatedAndShown});
    c.SetVisible(true);
    QVERIFY(scrolling(true));
    QVERIFY(!accessible->state().invisible);
    QCOMPARE(stateChanges(), QList<QStringList>{animatedAndShown});

    c.SetCredits({"&iNew", "Lines"});
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("New\nLines"));
    const QList<TAccessibleEventRecord> updates = listener.Events(QAccessible::TextUpdated, &c);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates[0].Text, QStringLiteral("New\nLines"));
    QCOMPARE(stateChanges(), QList<QStringList>());
    c.SetCredits({"&iNew", "Lines"}); // the same text: nothing to announce
    QVERIFY(listener.Events(QAccessible::TextUpdated, &c).isEmpty());
    c.SetAnimate(false);
    QVERIFY(scrolling(false));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
}

// While the lines scroll, a screen reader hears nothing: a tick moves
// pixels, not the lines' places.
void TestCreditsAccessibility::scrollAnnouncesNothing()
{
    TFixture f({"One", "Two"});
    TScrollingCredits &c = *f.Credits;
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    c.SetAnimate(true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&c);
    const QRect first = accessible->child(0)->rect();
    TAccessibilityListener listener;
    QVERIFY(listener.Active());
    for (int tick = 0; tick < 300; ++tick)
        c.TimerFired(&c);
    QCOMPARE(listener.Events().size(), 0);
    QCOMPARE(accessible->child(0)->rect(), first);
}

QTEST_MAIN(TestCreditsAccessibility)
#include "tst_credits_accessibility.moc"
