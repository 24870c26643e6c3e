// Typing into the converter's fields: each key converts at its release, the
// minus key flips the sign, a Tab's release rewrites nothing, and the
// locale's separator.

#include "Form1TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLocale>
#include <QTest>

class TestForm1Typing : public TForm1Test
{
    Q_OBJECT

private slots:
    void typedConversion_data();
    void typedConversion();
    void typedKeysConvertAtTheirRelease();
    void tabReleaseInPartnerRewritesNothing();
    void minusTypedAfterAnExponentMarkFlipsTheSign();
    void unreadablePartnerIsRepairedByTyping();
    void germanSeparator();
};

void TestForm1Typing::typedConversion_data()
{
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("partner");

    QTest::newRow("100 C") << false << "100" << "100" << "212";
    QTest::newRow("-40 C") << false << "-40" << "-40" << "-40";
    QTest::newRow("37 C") << false << "37" << "37" << "98.6";
    QTest::newRow("36.6 C") << false << "36.6" << "36.6" << "97.88";
    QTest::newRow("98.6 F") << true << "98.6" << "98.6" << "37";
    QTest::newRow("0 F") << true << "0" << "0" << "-17.778";
    QTest::newRow("451 F") << true << "451" << "451" << "232.78";
    QTest::newRow("emptied F converts as 0") << true << "\b" << "" << "-17.778";
    QTest::newRow("lone minus C converts as 0") << false << "-" << "-" << "32";

    QTest::newRow("comma becomes the separator") << false << "1,2" << "1.2" << "34.16";
    QTest::newRow("second separator refused") << false << "1.2,5." << "1.25" << "34.25";
    QTest::newRow("letters, plus and blank refused") << false << "1a+ e2" << "12" << "53.6";

    QTest::newRow("minus after 5 flips the sign") << false << "5-" << "-5" << "23";
    QTest::newRow("minus after -5 flips it back") << false << "-5-" << "5" << "41";
    QTest::newRow("second minus after a lone minus") << false << "--" << "0" << "32";
    QTest::newRow("37.8 then minus keeps 8 characters") << false << "37.8-" << "-37.7999" << "-36.04";
    QTest::newRow("0.00001 then minus keeps the exponent")
        << false << "0.00001-" << "-1E-05" << "32";
    QTest::newRow("9 digits then minus keeps the exponent")
        << false << "123456789-" << "-1.2346E08" << "-2.2223E08";
}

// Every key pressed and released on its own: the field's text and its
// partner after the last release.
void TestForm1Typing::typedConversion()
{
    QFETCH(bool, fahrenheit);
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QString, partner);

    TzelEdit *own = fahrenheit ? FForm->Edit2 : FForm->Edit1;
    TzelEdit *other = fahrenheit ? FForm->Edit1 : FForm->Edit2;
    if (fahrenheit)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), own);
    QCOMPARE(own->selectedText(), own->text());

    type(keys);
    QCOMPARE(Q(own->Text()), field);
    QCOMPARE(Q(other->Text()), partner);
    QVERIFY(FErrors.isEmpty());
}

// A typed key converts when it is released, once; a key's paste likewise.
void TestForm1Typing::typedKeysConvertAtTheirRelease()
{
    QTest::keyPress(window(), Qt::Key_5);
    QCoreApplication::processEvents();
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QTest::keyRelease(window(), Qt::Key_5);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));

    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyPress(window(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("abc"));
    QVERIFY(FErrors.isEmpty());
    QTest::keyRelease(window(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
}

// Leaving a field normalises it; the Tab's release then lands in the partner,
// whose text is still what the conversion wrote, so nothing is written back.
void TestForm1Typing::tabReleaseInPartnerRewritesNothing()
{
    type(QStringLiteral("0.001"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32.002"));

    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit2);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0.001"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32.002"));

    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0.001"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32.002"));
    QVERIFY(FErrors.isEmpty());
}

// Regression: the minus key typed between the E and the exponent of the
// short form 1.2346E05 was taken for the exponent's own sign: 1.2346E-05,
// a value ten billion times smaller, without a word.
void TestForm1Typing::minusTypedAfterAnExponentMarkFlipsTheSign()
{
    type(QStringLiteral("123456"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("1.2346E05"));
    press(Qt::Key_End);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    type(QStringLiteral("-"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-123460"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("-2.222E05"));

    // The exponent's own '-' stays what it is: a digit typed in front of the
    // text negates nothing.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("0.00001"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("1E-05"));
    press(Qt::Key_Home);
    type(QStringLiteral("2"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("21E-05"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QVERIFY(FErrors.isEmpty());

    // Undo brings back a written exponent sign: -17.7778 typed in Celsius,
    // 5 typed over Fahrenheit's -3.9291E-05, then Ctrl+Z.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("-17.7778"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("-3.9291E-05"));
    press(Qt::Key_Tab);
    type(QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-15"));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("-3.9291E-05"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-17.778"));
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("5"));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-17.778"));
    QVERIFY(FErrors.isEmpty());
}

// Regression: with abc pasted into Fahrenheit, typing in Celsius the text it
// already had converted nothing, and Fahrenheit kept abc.
void TestForm1Typing::unreadablePartnerIsRepairedByTyping()
{
    press(Qt::Key_Tab);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(FErrors.size(), 2); // the paste, and leaving the field
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("abc"));
    QCOMPARE(FForm->Edit1->selectedText(), QStringLiteral("0"));

    type(QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QCOMPARE(FErrors.size(), 2);
}

// Both ',' and '.' give the locale's separator once the application has
// re-read it on a locale change.
void TestForm1Typing::germanSeparator()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the separator is the user's setting in the system, read at the system's "
          "settings change (tst_windowssettings), not Qt's default locale");
#endif
    const QLocale before;
    const auto restore = qScopeGuard([before] {
        QLocale::setDefault(before);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
    });
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(Application->FormatSettings().DecimalSeparator, u',');

    type(QStringLiteral("36.6"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("36,6"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("97,88"));

    press(Qt::Key_Tab);
    type(QStringLiteral("98,6"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("98,6"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("37"));
    QVERIFY(FErrors.isEmpty());
}

QTEST_MAIN(TestForm1Typing)
#include "tst_form1_typing.moc"
