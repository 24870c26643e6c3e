// What a screen reader finds in the converter window: the window and its
// controls by name and role, and after each live conversion the field being
// typed in describing its partner's new value, announced as it changes.

#include "AccessibilityTestSupport.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

class TestAccessibility : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void namesAndRoles_data();
    void namesAndRoles();
    void liveConversionDescribesPartner_data();
    void liveConversionDescribesPartner();
    void liveConversionAnnouncesPartner_data();
    void liveConversionAnnouncesPartner();
    void keyThatChangesNothingKeepsTheDescription();
    void bothFieldsDescribedFromTheStart();

private:
    void press(Qt::Key key) { PressKey(FForm->windowHandle(), key); }
    void type(const QString &keys) { TypeKeys(FForm->windowHandle(), keys); }
};

void TestAccessibility::namesAndRoles_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window, by its title") << "Form1" << QAccessible::Window << "Calorimo";
    QTest::newRow("About button, without the stars") << "Button1" << QAccessible::Button << "About";
    QTest::newRow("Celsius field") << "Edit1" << QAccessible::EditableText << "Celsius";
    QTest::newRow("Fahrenheit field") << "Edit2" << QAccessible::EditableText << "Fahrenheit";
}

void TestAccessibility::namesAndRoles()
{
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    QObject *Object = FForm->objectName() == object ? FForm.get() : FForm->findChild<QObject *>(object);
    QVERIFY(Object);
    QAccessibleInterface *Interface = QAccessible::queryAccessibleInterface(Object);
    QVERIFY(Interface);
    QCOMPARE(Interface->role(), role);
    QCOMPARE(Interface->text(QAccessible::Name), name);
    // What the eye reads stays as the layout has it.
    QCOMPARE(FForm->Button1->text(), QStringLiteral("* About *"));
}

void TestAccessibility::liveConversionDescribesPartner_data()
{
    QTest::addColumn<QList<int>>("keys"); // a Qt::Key, or a character to type
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("description");

    QTest::newRow("Celsius typed") << QList<int>{'3', '7'} << "Edit1" << "98.6 Fahrenheit";
    QTest::newRow("Fahrenheit typed") << QList<int>{Qt::Key_Tab, '2', '1', '2'} << "Edit2"
                                      << "100 Celsius";
    QTest::newRow("minus flips the value described") << QList<int>{'5', '-'} << "Edit1" << "23 Fahrenheit";
    // Leaving Edit1 normalises it, and Edit2 learns what it holds now; Tab's
    // release in Edit2 runs no rule of its own.
    QTest::newRow("leaving the field tells the partner")
        << QList<int>{'0', '.', '0', '0', '1', Qt::Key_Tab} << "Edit2" << "0.001 Celsius";
}

void TestAccessibility::liveConversionDescribesPartner()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);
    QFETCH(QString, description);

    for (const int Key : keys) {
        if (Key == Qt::Key_Tab)
            press(Qt::Key_Tab);
        else
            type(QString(QChar(Key)));
    }
    QWidget *Field = QApplication::focusWidget();
    QVERIFY(Field);
    QCOMPARE(Field->objectName(), focused);
    QCOMPARE(QAccessible::queryAccessibleInterface(Field)->text(QAccessible::Description), description);
    QVERIFY(FErrors.isEmpty());
}

// Every live conversion that gives the partner a new value is announced from
// the field typed in, with the description naming that value as the event
// arrives; one that leaves the value as it was is not announced again.
void TestAccessibility::liveConversionAnnouncesPartner_data()
{
    QTest::addColumn<QList<int>>("keys"); // a Qt::Key, or a character to type
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("Celsius typed") << QList<int>{'3', '7'} << "Edit1"
                                   << QStringList{"37.4 Fahrenheit", "98.6 Fahrenheit"};
    // Leaving the Celsius field leaves its 0 as it was: the Fahrenheit
    // field has said "0 Celsius" from the start, and Tab announces nothing.
    QTest::newRow("Fahrenheit typed")
        << QList<int>{Qt::Key_Tab, '2', '1', '2'} << "Edit2"
        << QStringList{"-16.667 Celsius", "-6.1111 Celsius", "100 Celsius"};
    QTest::newRow("minus flips the value announced") << QList<int>{'5', '-'} << "Edit1"
                                                     << QStringList{"41 Fahrenheit", "23 Fahrenheit"};
    QTest::newRow("separator and zeros change nothing") << QList<int>{'0', '.', '0', '1'} << "Edit1"
                                                        << QStringList{"32.018 Fahrenheit"};
    QTest::newRow("Backspace converts the shortened text") << QList<int>{'1', '0', '0', Qt::Key_Backspace}
                                                           << "Edit1"
                                                           << QStringList{"33.8 Fahrenheit", "50 Fahrenheit",
                                                                          "212 Fahrenheit", "50 Fahrenheit"};
}

void TestAccessibility::liveConversionAnnouncesPartner()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, field);
    QFETCH(QStringList, announced);

    TAccessibilityListener Listener;
    QVERIFY(Listener.Active());
    for (const int Key : keys) {
        if (Key == Qt::Key_Tab || Key == Qt::Key_Backspace)
            press(Qt::Key(Key));
        else
            type(QString(QChar(Key)));
    }
    QObject *Field = FForm->findChild<QObject *>(field);
    QVERIFY(Field);
    QStringList Descriptions;
    for (const TAccessibleEventRecord &Event : Listener.Events(QAccessible::DescriptionChanged, Field))
        Descriptions << Event.Description;
    QCOMPARE(Descriptions, announced);
    QVERIFY(FErrors.isEmpty());
}

// Arrow keys and Shift run the live conversion too, and the description
// stays what the last conversion made it, unannounced.
void TestAccessibility::keyThatChangesNothingKeepsTheDescription()
{
    TAccessibilityListener Listener;
    QVERIFY(Listener.Active());
    type(QStringLiteral("37"));
    QCOMPARE(Listener.Events(QAccessible::DescriptionChanged, FForm->Edit1).size(), 2);
    Listener.Clear();
    press(Qt::Key_Left);
    press(Qt::Key_Shift);
    press(Qt::Key_End);
    QCOMPARE(FForm->Edit1->accessibleDescription(), QStringLiteral("98.6 Fahrenheit"));
    QCOMPARE(FForm->Edit2->accessibleDescription(), QStringLiteral("37 Celsius"));
    QCOMPARE(Listener.Events(QAccessible::DescriptionChanged).size(), 0);
}

// A field's description never lags behind its partner: both are said from
// the start, and a rule run in one field updates the other's as well.
void TestAccessibility::bothFieldsDescribedFromTheStart()
{
    QCOMPARE(FForm->Edit1->accessibleDescription(), QStringLiteral("32 Fahrenheit"));
    QCOMPARE(FForm->Edit2->accessibleDescription(), QStringLiteral("0 Celsius"));
    press(Qt::Key_Tab);
    type(QStringLiteral("212"));
    QCOMPARE(FForm->Edit1->accessibleDescription(), QStringLiteral("212 Fahrenheit"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
