// The focus-highlighting edit's limit: typing stops silently at MaxLength, a
// paste or drop that does not fit is refused whole and aloud, and a text the
// program writes is never cut.

#include "ZelEditTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolTip>

class TestZelEditLimit : public TZelEditTest
{
    Q_OBJECT

private slots:
    void validatorOnlyAsks();
    void writtenTextIsNotCutToMaxLength();
    void refusedPastesBeepTypingDoesNot();
    void refusedPasteIsShownWhereNothingSounds();
    void pasteAfterShorteningALongWrittenTextKeepsTheLimit_data();
    void pasteAfterShorteningALongWrittenTextKeepsTheLimit();
};

// Regression: the validator beeped, and adopted the text as written, when
// hasAcceptableInput() asked about it on focus loss.
void TestZelEditLimit::validatorOnlyAsks()
{
    struct TBeepingEdit : TzelEdit
    {
        using TzelEdit::TzelEdit;
        int Beeps = 0;
        void RefuseEdit() override { ++Beeps; }
    };
    QWidget window;
    auto *edit = new TBeepingEdit(&window);
    new QLineEdit(&window);
    edit->SetMaxLength(10);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Type(window, QStringLiteral("12345"));

    // The limit drops under the text the user typed: asked, the validator
    // says so, and nothing else.
    edit->SetMaxLength(3);
    QVERIFY(!edit->hasAcceptableInput());
    Click(window, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->Beeps, 0);
    QCOMPARE(edit->text(), QStringLiteral("12345"));

    // A refused edit is what beeps: a paste that lengthens the text.
    edit->setFocus(Qt::TabFocusReason);
    edit->end(false);
    QApplication::clipboard()->setText(QStringLiteral("6"));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 1);
}

void TestZelEditLimit::writtenTextIsNotCutToMaxLength()
{
    TTestWindow window;
    window.First->SetMaxLength(10);
    QVERIFY(window.ShowActive());

    // A short form can be longer than the field's limit; cut, it would read
    // as another number.
    window.First->SetText(u"-5.5563E-06");
    QCOMPARE(window.First->Text(), UnicodeString(u"-5.5563E-06"));
    window.First->end(false);
    Click(window, Qt::Key_1);
    QCOMPARE(window.First->text(), QStringLiteral("-5.5563E-06"));

    // Typing stays limited.
    window.First->selectAll();
    Type(window, QStringLiteral("123456789012"));
    QCOMPARE(window.First->text(), QStringLiteral("1234567890"));
    QCOMPARE(window.First->MaxLength(), 10);
}

// What the user is told when an edit does not fit: typing stops silently at
// the limit, a paste or a drop is refused whole with the platform's beep.
void TestZelEditLimit::refusedPastesBeepTypingDoesNot()
{
    struct TBeepingEdit : TzelEdit
    {
        using TzelEdit::TzelEdit;
        int Beeps = 0;
        void RefuseEdit() override { ++Beeps; }
    };
    QWidget window;
    auto *edit = new TBeepingEdit(&window);
    edit->SetMaxLength(5);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), edit);

    Type(window, QStringLiteral("123456"));
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 0);

    edit->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("987654"));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 1);
    // Beyond QLineEdit's own 32767 characters: still one refusal, one beep.
    edit->selectAll();
    QApplication::clipboard()->setText(QString(40000, u'7'));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 2);

    QMimeData data;
    data.setText(QStringLiteral("9"));
    QDragEnterEvent enter(edit->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(edit->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 3);

    // What fits goes in whole, without a sound.
    Click(window, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12349"));
    QCOMPARE(edit->Beeps, 3);
}

void TestZelEditLimit::pasteAfterShorteningALongWrittenTextKeepsTheLimit_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");

    // Found by the soak: the limit raised for the written text stayed raised
    // after an edit had shortened it, until the next key press; a paste in
    // between (the context menu's) filled the field to 11 characters.
    QTest::newRow("Backspace, then a paste at the end")
        << "\b" << "77" << "-5.5563E-0";
    // A paste that does not fit is refused whole, not cut to what fits.
    QTest::newRow("typed over the whole text, then a long paste")
        << "\x01" "3" << "123456789012" << "3";
}

void TestZelEditLimit::pasteAfterShorteningALongWrittenTextKeepsTheLimit()
{
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);

    TTestWindow window;
    window.First->SetMaxLength(10);
    QVERIFY(window.ShowActive());
    window.First->SetText(u"-5.5563E-06");
    window.First->end(false);

    for (const QChar c : keys) {
        if (c == u'\b')
            Click(window, Qt::Key_Backspace);
        else if (c == u'\x01')
            Click(window, Qt::Key_A, Qt::ControlModifier);
        else
            Type(window, QString(c));
    }
    QGuiApplication::clipboard()->setText(pasted);
    window.First->paste();
    QCOMPARE(window.First->text(), shown);
    QCOMPARE(window.First->MaxLength(), 10);
}

// Regression: a paste too long for the field was refused with no sign at all
// on Wayland, where the platform's beep sounds nothing. The refusal is shown
// in a tooltip at the field, which every platform shows.
void TestZelEditLimit::refusedPasteIsShownWhereNothingSounds()
{
    QWidget window;
    auto *edit = new TzelEdit(&window);
    edit->SetMaxLength(10);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), edit);

    QApplication::clipboard()->setText(QString(1000, u'7'));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Too long to paste here: the field takes at most 10 characters."));
    QToolTip::hideText();
}

QTEST_MAIN(TestZelEditLimit)
#include "tst_zeledit_limit.moc"
