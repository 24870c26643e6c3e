// What a screen reader finds in the converter window: the window and its
// controls by name and role, and after each live conversion the field being
// typed in describing its partner's new value. (Qt announces a changed
// description itself; the offscreen platform has no accessibility bridge, so
// no event reaches an update handler here.)

#include "WindowTestSupport.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void namesAndRoles_data();
    void namesAndRoles();
    void liveConversionDescribesPartner_data();
    void liveConversionDescribesPartner();
    void keyThatChangesNothingKeepsTheDescription();
    void bothFieldsDescribedFromTheStart();

private:
    void press(Qt::Key key) { PressKey(FForm->windowHandle(), key); }
    void type(const QString &keys) { TypeKeys(FForm->windowHandle(), keys); }

    std::unique_ptr<TForm1> FForm;
    TRecordedErrors FErrors;
};

void TestAccessibility::initTestCase()
{
    StartRecordingApplication(FErrors);
}

void TestAccessibility::cleanupTestCase()
{
    StopApplication();
}

void TestAccessibility::init()
{
    FErrors.clear();
    FForm = ShowConverterWindow();
    QVERIFY(FForm);
}

void TestAccessibility::cleanup()
{
    FForm.reset();
}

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
    QTest::newRow("Tab's release in the partner") << QList<int>{'0', '.', '0', '0', '1', Qt::Key_Tab}
                                                  << "Edit2" << "0.001 Celsius";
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

// Arrow keys and Shift run the live conversion too, and the description
// stays what the last conversion made it.
void TestAccessibility::keyThatChangesNothingKeepsTheDescription()
{
    type(QStringLiteral("37"));
    press(Qt::Key_Left);
    press(Qt::Key_Shift);
    press(Qt::Key_End);
    QCOMPARE(FForm->Edit1->accessibleDescription(), QStringLiteral("98.6 Fahrenheit"));
    QCOMPARE(FForm->Edit2->accessibleDescription(), QStringLiteral("37 Celsius"));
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
