// Edits of the converter's fields that keys do not type: pastes by key, menu
// and drop, Undo and Redo, an input method's commit and an assistive
// technology's edit, each converted once, and pastes that do not fit.

#include "Form1TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

class TestForm1Edits : public TForm1Test
{
    Q_OBJECT

private slots:
    void editsWithoutKeysConvertAtOnce_data();
    void editsWithoutKeysConvertAtOnce();
    void exponentSignThatNoMinusKeyTypedStays_data();
    void exponentSignThatNoMinusKeyTypedStays();
    void typingAfterRedoStaysInTheText();
    void accessibleEditsConvertAtOnce_data();
    void accessibleEditsConvertAtOnce();
    void pasteBeyondTheLimitIsRefusedWhole_data();
    void pasteBeyondTheLimitIsRefusedWhole();
};

void TestForm1Edits::editsWithoutKeysConvertAtOnce_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("error");

    // keys are typed into Celsius first (\b is Backspace); edit is what the
    // mouse does then: a menu action, or "drop:TEXT" on the empty field, or
    // what an input method commits ("commit:TEXT").
    const QString none;
    QTest::newRow("menu Paste over the selection") << "" << "Paste" << "-40" << "-40" << none;
    QTest::newRow("menu Paste of abc")
        << "" << "Paste" << "abc" << "32" << "'abc' is not a valid floating point value.";
    QTest::newRow("menu Undo of typed 5") << "5" << "Undo" << "0" << "32" << none;
    QTest::newRow("menu Undo then Redo") << "5" << "Undo Redo" << "5" << "41" << none;
    QTest::newRow("menu Delete of the selection") << "1\x01" << "Delete" << "" << "32" << none;
    QTest::newRow("drop of dragged text") << "\b" << "drop:98.6" << "98.6" << "209.48" << none;
    QTest::newRow("drop of abc")
        << "\b" << "drop:abc" << "abc" << "32" << "'abc' is not a valid floating point value.";
    // An input method's commit is typed, not pasted: the keystroke filter
    // sees each character.
    QTest::newRow("input method commits 3x7") << "" << "commit:3x7" << "37" << "98.6" << none;
}

// Regression: an edit that no key release follows left the partner as it was
// (100 beside 97.88), and Tab did not repair it.
void TestForm1Edits::editsWithoutKeysConvertAtOnce()
{
    QFETCH(QString, keys);
    QFETCH(QString, edit);
    QFETCH(QString, field);
    QFETCH(QString, partner);
    QFETCH(QString, error);

    for (const QChar key : keys) {
        if (key == u'\b')
            press(Qt::Key_Backspace);
        else if (key == u'\x01')
            press(Qt::Key_A, Qt::ControlModifier);
        else
            type(key);
    }
    QGuiApplication::clipboard()->setText(field);
    FErrors.clear();

    for (const QString &step : edit.split(u' ')) {
        if (step.startsWith(QStringLiteral("commit:"))) {
            QInputMethodEvent commit;
            commit.setCommitString(step.mid(7));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        } else if (step.startsWith(QStringLiteral("drop:"))) {
            QMimeData data;
            data.setText(step.mid(5));
            const QPointF at = FForm->Edit1->rect().center();
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(FForm->Edit1, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(FForm->Edit1, &drop);
            QVERIFY(drop.isAccepted());
        } else {
            ChooseFromContextMenu(FForm->Edit1, step);
        }
    }
    QCOMPARE(Q(FForm->Edit1->Text()), field);
    QTRY_COMPARE(Q(FForm->Edit2->Text()), partner);
    QCoreApplication::processEvents();
    QCOMPARE(FErrors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(FErrors.first().first, error);

    // Converted once: a key that changes nothing, Tab and back change nothing.
    press(Qt::Key_End);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(Q(FForm->Edit2->Text()), partner);
    QCOMPARE(FErrors.size(), error.isEmpty() ? 0 : 2); // leaving reads an unreadable text again
}

void TestForm1Edits::exponentSignThatNoMinusKeyTypedStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("celsius");
    QTest::addColumn<QString>("fahrenheit");

    // Celsius, all selected; how: the keys, or the context menu's action,
    // the text pasted and perhaps keys typed at the end then.
    QTest::newRow("Ctrl+V of 1E-5") << "Ctrl+V 1E-5" << "1E-5" << "32";
    QTest::newRow("Shift+Insert of 2.5E-3") << "Shift+Ins 2.5E-3" << "2.5E-3" << "32.005";
    QTest::newRow("menu Paste of 1E-5") << "Paste 1E-5" << "1E-5" << "32";
    QTest::newRow("Ctrl+V of 1E-5, then a minus key at the end")
        << "Ctrl+V 1E-5 -" << "-1E-05" << "32";
}

// Regression: a '-' that Ctrl+V, Shift+Insert or Ctrl+Z brought was taken
// for one the minus key typed, since it was not in the text from before the
// keys: a pasted 1E-5 became -100000, and Ctrl+Z back to -3.9291E-05 in
// Fahrenheit gave 392910 (see the end of the test before).
void TestForm1Edits::exponentSignThatNoMinusKeyTypedStays()
{
    QFETCH(QString, how);
    QFETCH(QString, celsius);
    QFETCH(QString, fahrenheit);

    const QStringList steps = how.split(u' ');
    QGuiApplication::clipboard()->setText(steps[1]);
    if (steps[0] == u"Ctrl+V")
        press(Qt::Key_V, Qt::ControlModifier);
    else if (steps[0] == u"Shift+Ins")
        press(Qt::Key_Insert, Qt::ShiftModifier);
    else
        ChooseFromContextMenu(FForm->Edit1, steps[0]);
    if (steps.size() > 2) {
        press(Qt::Key_End);
        type(steps[2]);
    }
    QCOMPARE(Q(FForm->Edit1->Text()), celsius);
    QTRY_COMPARE(Q(FForm->Edit2->Text()), fahrenheit);
    QVERIFY(FErrors.isEmpty());
}

// Found by the model test: Redo left the caret past the end of the text,
// and the minus typed then went in after a blank (abc became abc -, then
// abc with a blank, reported as such).
void TestForm1Edits::typingAfterRedoStaysInTheText()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    press(Qt::Key_V, Qt::ControlModifier);
    type(QStringLiteral("5"));
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("abc"));
    FErrors.clear();
    type(QStringLiteral("-"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("abc"));
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(FErrors.first().first, QStringLiteral("'abc' is not a valid floating point value."));
}

void TestForm1Edits::accessibleEditsConvertAtOnce_data()
{
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("error");

    const QString none;
    QTest::newRow("Celsius value set") << false << "value:100" << "100" << "212" << none;
    QTest::newRow("Celsius text inserted") << false << "insert:5" << "50" << "122" << none;
    QTest::newRow("Fahrenheit set without the focus") << true << "value:212" << "212" << "100" << none;
    QTest::newRow("Celsius set to abc")
        << false << "value:abc" << "abc" << "32" << "'abc' is not a valid floating point value.";
}

// Voice control and on-screen keyboards edit through the accessibility
// interface: an edit of the user's with no key, converted at once.
void TestForm1Edits::accessibleEditsConvertAtOnce()
{
    QFETCH(bool, fahrenheit);
    QFETCH(QString, edit);
    QFETCH(QString, field);
    QFETCH(QString, partner);
    QFETCH(QString, error);

    TzelEdit *own = fahrenheit ? FForm->Edit2 : FForm->Edit1;
    TzelEdit *other = fahrenheit ? FForm->Edit1 : FForm->Edit2;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(own);
    QVERIFY(access && access->editableTextInterface());
    const QString argument = edit.section(u':', 1);
    if (edit.startsWith(QStringLiteral("value")))
        access->setText(QAccessible::Value, argument);
    else
        access->editableTextInterface()->insertText(0, argument);
    QCOMPARE(Q(own->Text()), field);
    QTRY_COMPARE(Q(other->Text()), partner);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(FErrors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(FErrors.first().first, error);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
}

void TestForm1Edits::pasteBeyondTheLimitIsRefusedWhole_data()
{
    QTest::addColumn<bool>("fromFahrenheit");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("partner");

    // keys are typed in Celsius, or in Fahrenheit followed by Shift+Tab back
    // to Celsius (whose text is then all selected); the paste goes there.
    QTest::newRow("11 digits by Ctrl+V") << false << "" << "99999999999" << "key" << "0" << "32";
    QTest::newRow("11 digits from the menu") << false << "" << "99999999999" << "menu" << "0" << "32";
    QTest::newRow("11 digits dropped") << false << "\b" << "99999999999" << "drop" << "" << "32";
    QTest::newRow("10 digits fit") << false << "" << "1000000000" << "key" << "1000000000" << "1.8E09";
    QTest::newRow("3 digits after 8") << false << "12345678" << "123" << "key" << "12345678" << "2.2222E07";
    // The audit's case: pasted over the 11-character text the conversion
    // wrote, 15 digits were cut to 11.
    QTest::newRow("15 digits over a written 11-character text")
        << true << "31.99998" << "123456789012345" << "key" << "-1.0596E-05" << "32";
    QTest::newRow("11 digits over a written 11-character text")
        << true << "31.99998" << "12345678901" << "menu" << "-1.0596E-05" << "32";
}

// Regression: a paste longer than the field's limit was cut to its first 10
// characters, a value ten times too small, without a sign.
void TestForm1Edits::pasteBeyondTheLimitIsRefusedWhole()
{
    QFETCH(bool, fromFahrenheit);
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, how);
    QFETCH(QString, field);
    QFETCH(QString, partner);

    if (fromFahrenheit)
        press(Qt::Key_Tab);
    for (const QChar key : keys) {
        if (key == u'\b')
            press(Qt::Key_Backspace);
        else
            type(key);
    }
    if (fromFahrenheit)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    const QString before = Q(FForm->Edit1->Text());

    QGuiApplication::clipboard()->setText(pasted);
    if (how == "key") {
        press(Qt::Key_V, Qt::ControlModifier);
    } else if (how == "menu") {
        ChooseFromContextMenu(FForm->Edit1, QStringLiteral("Paste"));
    } else {
        QMimeData data;
        data.setText(pasted);
        const QPoint at = FForm->Edit1->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm->Edit1, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm->Edit1, &drop);
        QVERIFY(drop.isAccepted());
    }
    QCoreApplication::processEvents();
    QCOMPARE(Q(FForm->Edit1->Text()), field);
    QCOMPARE(Q(FForm->Edit2->Text()), partner);
    QVERIFY(FErrors.isEmpty());
    if (field == before && before.size() > 10) {
        // Deleting from a long written text still works.
        press(Qt::Key_End);
        press(Qt::Key_Backspace);
        QCOMPARE(Q(FForm->Edit1->Text()), before.chopped(1));
    }
}

QTEST_MAIN(TestForm1Edits)
#include "tst_form1_edits.moc"
