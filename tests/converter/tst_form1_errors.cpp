// Failures in the converter window: an unreadable or overflowing text is
// reported once, a release whose press the field never saw reports nothing,
// and the box closed by a key stays closed.

#include "Form1TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>

class TestForm1Errors : public TForm1Test
{
    Q_OBJECT

private slots:
    void pastedTextReportedOnKeyRelease_data();
    void pastedTextReportedOnKeyRelease();
    void releaseWithoutPressRunsNoRule();
    void errorBoxClosedByKeyStaysClosed_data();
    void errorBoxClosedByKeyStaysClosed();
};

void TestForm1Errors::pastedTextReportedOnKeyRelease_data()
{
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");

    QTest::newRow("pasted abc in Celsius")
        << false << "abc" << "'abc' is not a valid floating point value.";
    QTest::newRow("pasted abc in Fahrenheit")
        << true << "abc" << "'abc' is not a valid floating point value.";
    QTest::newRow("pasted 1E39 overflows") << false << "1E39" << "Floating point overflow.";
}

// Pasting (the context menu's paste) bypasses the keystroke filter. The text
// is reported once, right after the paste has been handled; the key released
// next changes nothing and reports nothing more.
void TestForm1Errors::pastedTextReportedOnKeyRelease()
{
    QFETCH(bool, fahrenheit);
    QFETCH(QString, pasted);
    QFETCH(QString, error);

    TzelEdit *own = fahrenheit ? FForm->Edit2 : FForm->Edit1;
    TzelEdit *other = fahrenheit ? FForm->Edit1 : FForm->Edit2;
    if (fahrenheit)
        press(Qt::Key_Tab);
    const QString partnerBefore = Q(other->Text());

    QGuiApplication::clipboard()->setText(pasted);
    own->selectAll();
    own->paste();
    QCOMPARE(Q(own->Text()), pasted);
    QVERIFY(FErrors.isEmpty());

    press(Qt::Key_End);
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(FErrors.first().first, error);
    QCOMPARE(FErrors.first().second, Application->Title());
    QCOMPARE(Q(own->Text()), pasted);
    QCOMPARE(Q(other->Text()), partnerBefore);
    QCOMPARE(QApplication::focusWidget(), own);
}

// The release of a key pressed elsewhere (the Enter that closed a dialog, a
// key let go after switching back from another application) is no keystroke
// in the field, even where its text has not been converted yet.
void TestForm1Errors::releaseWithoutPressRunsNoRule()
{
    // 100 typed, the last 0 still down: not converted yet.
    type(QStringLiteral("10"));
    QTest::keyPress(window(), Qt::Key_0);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("100"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("50"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_5, Qt::Key_Control})
        QTest::keyRelease(window(), key);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("50"));

    QTest::keyRelease(window(), Qt::Key_0);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("212"));
    QVERIFY(FErrors.isEmpty());
}

void TestForm1Errors::errorBoxClosedByKeyStaysClosed_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<Qt::Key>("closingKey");
    QTest::addColumn<QString>("afterBackspace");

    const QString abc = QStringLiteral("'abc' is not a valid floating point value.");
    const QString ab = QStringLiteral("'ab' is not a valid floating point value.");
    const QString overflow = QStringLiteral("Floating point overflow.");
    QTest::newRow("abc, closed with Enter") << "abc" << abc << Qt::Key_Return << ab;
    QTest::newRow("abc, closed with Escape") << "abc" << abc << Qt::Key_Escape << ab;
    // 1E3 reads: the Backspace converts it.
    QTest::newRow("1E39, closed with Enter") << "1E39" << overflow << Qt::Key_Return << QString();
    QTest::newRow("1E39, closed with Escape") << "1E39" << overflow << Qt::Key_Escape << QString();
}

// Regression: the box closes on the key's press and the release landed in the
// field, whose text failed again and opened the box again, for ever. Here the
// box is the application's own, and every key goes where the window system
// sends it.
void TestForm1Errors::errorBoxClosedByKeyStaysClosed()
{
    QFETCH(QString, pasted);
    QFETCH(QString, error);
    QFETCH(Qt::Key, closingKey);
    QFETCH(QString, afterBackspace);

    Application->SetErrorBox({});
    const auto recordAgain = qScopeGuard([this] {
        for (QMessageBox *box : ShownMessageBoxes())
            box->close();
        RecordErrorsIn(FErrors);
    });
    const auto shownBox = [] {
        QCoreApplication::processEvents();
        const QList<QMessageBox *> boxes = ShownMessageBoxes();
        return boxes.size() == 1 ? boxes.first()->text() : QString::number(boxes.size());
    };
    const auto closeBox = [&] {
        QVERIFY(WaitUntilActive(ShownMessageBoxes().value(0)));
        SystemKey(true, closingKey);
        QTRY_COMPARE(QApplication::focusWidget(), FForm->Edit1);
        SystemKey(false, closingKey);
        // Whatever the release could bring about (a box is posted) has run.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shownBox(), QStringLiteral("0"));
    };

    QGuiApplication::clipboard()->setText(pasted);
    SystemClick(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), pasted);
    QCOMPARE(shownBox(), error);
    closeBox();
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));

    SystemClick(Qt::Key_Backspace);
    if (afterBackspace.isEmpty()) {
        QCOMPARE(shownBox(), QStringLiteral("0"));
    } else {
        QCOMPARE(shownBox(), afterBackspace);
        closeBox();
    }

    SystemClick(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shownBox(), QStringLiteral("0"));
    SystemClick(Qt::Key_5);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QCOMPARE(shownBox(), QStringLiteral("0"));
}

QTEST_MAIN(TestForm1Errors)
#include "tst_form1_errors.moc"
