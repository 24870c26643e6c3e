// The focus in the converter window: where it starts, the Tab order both
// ways, the focus colour, Enter and Escape that do nothing, and the exit
// normalisation of the field that the About button takes it from.

#include "Form1TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// Drives a live converter window with simulated keys and clicks, then compares the focus widget,
// both fields' texts and their shown backgrounds with what is expected. Each test counts on
// starting with Celsius focused, its "0" selected and 32 in Fahrenheit, so a test that began from
// another state would type into the wrong place. FForm is the window under test and FErrors
// collects the errors it reports; the tests that type or click end by requiring that list to be
// empty.
class TestForm1Focus : public TForm1Test
{
    Q_OBJECT

private slots:
    void startsWithCelsiusFocusedAndSelected();
    void tabOrderRunsRoundBothWays();
    void enterAndEscapeDoNothing();
    void focusColourFollowsTheFocus();
    void aboutNormalisesTheFieldItTookFocusFrom_data();
    void aboutNormalisesTheFieldItTookFocusFrom();
};

void TestForm1Focus::startsWithCelsiusFocusedAndSelected()
{
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    QCOMPARE(FForm->Edit1->selectedText(), QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QCOMPARE(ShownBackground(FForm->Edit1), SkyBlue);
    QCOMPARE(ShownBackground(FForm->Edit2), NormalBackground(FForm->Edit2));

    // The selected "0" is replaced, and the release converts.
    type(QStringLiteral("5"));
    // 5 alone, not 05 or 50, shows that the selection was really replaced; 5 * 9 / 5 + 32 gives
    // the 41 beside it.
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QVERIFY(FErrors.isEmpty());
}

void TestForm1Focus::tabOrderRunsRoundBothWays()
{
    // The walk starts on Edit1 and goes one stop past the full circle, so it ends on Edit2 and the
    // backward list has to begin with Edit1.
    const QList<QWidget *> forward{FForm->Edit2, FForm->Button1, FForm->Edit1, FForm->Edit2};
    for (QWidget *next : forward) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget *> backward{FForm->Edit1, FForm->Button1, FForm->Edit2, FForm->Edit1};
    for (QWidget *previous : backward) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // Each field was left several times on the way round, and its exit normalisation must not have
    // altered a text that was already in its short form.
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QVERIFY(FErrors.isEmpty());
}

void TestForm1Focus::enterAndEscapeDoNothing()
{
    type(QStringLiteral("5"));
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // pressed.
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));

    press(Qt::Key_Tab);
    // Tab selected the 41, so 50 replaces it, and (50 - 32) * 5 / 9 gives 10 in Celsius.
    type(QStringLiteral("50"));
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit2);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("50"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("10"));
    QVERIFY(FForm->isVisible());
    // An Enter that reached the About button would show up here as a modal window left open.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(FErrors.isEmpty());
}

void TestForm1Focus::focusColourFollowsTheFocus()
{
    TzelEdit *edit1 = FForm->Edit1;
    TzelEdit *edit2 = FForm->Edit2;

    press(Qt::Key_Tab);
    QCOMPARE(ShownBackground(edit1), NormalBackground(edit1));
    QCOMPARE(ShownBackground(edit2), SkyBlue);

    press(Qt::Key_Tab);
    // With the focus on the button neither field may keep the colour, which a check of the two
    // fields alone would not cover.
    QCOMPARE(QApplication::focusWidget(), FForm->Button1);
    QCOMPARE(ShownBackground(edit1), NormalBackground(edit1));
    QCOMPARE(ShownBackground(edit2), NormalBackground(edit2));

    press(Qt::Key_Tab);
    QCOMPARE(ShownBackground(edit1), SkyBlue);
    QCOMPARE(ShownBackground(edit2), NormalBackground(edit2));
}

void TestForm1Focus::aboutNormalisesTheFieldItTookFocusFrom_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("normalised");

    // The partner is the conversion of the text as typed: a lone minus counts as 0 and gives 32,
    // 007 gives 7 * 9 / 5 + 32 = 44.6, and 37.77777 gives 99.999986, shown as 100 in five digits.
    QTest::newRow("lone minus") << "-" << "32" << "0";
    QTest::newRow("trailing separator") << "5." << "41" << "5";
    QTest::newRow("leading zeros") << "007" << "44.6" << "7";
    QTest::newRow("more than five digits") << "37.77777" << "100" << "37.778";
}

// The click moves the focus to the button, so the field's exit normalisation
// runs before the About window shows; the partner keeps the last conversion.
void TestForm1Focus::aboutNormalisesTheFieldItTookFocusFrom()
{
    QFETCH(QString, keys);
    QFETCH(QString, partner);
    QFETCH(QString, normalised);

    type(keys);
    QCOMPARE(Q(FForm->Edit2->Text()), partner);

    QPointer<QWidget> about;
    QString celsiusWhileShown;
    QString fahrenheitWhileShown;
    bool shown = false;
    // This has to be set up before the click, which returns only after the modal window has
    // closed. The texts are copied before the checks because a failing QVERIFY leaves just the
    // lambda, not the test.
    whenModalShows([&](QWidget *modal) {
        shown = true;
        about = modal;
        celsiusWhileShown = Q(FForm->Edit1->Text());
        fahrenheitWhileShown = Q(FForm->Edit2->Text());
        QVERIFY(modal->inherits("TFormAbout"));
        QCOMPARE(modal->parentWidget(), static_cast<QWidget *>(FForm.get()));
    });
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);

    QVERIFY2(shown, "no modal window was shown");
    QCOMPARE(celsiusWhileShown, normalised);
    QCOMPARE(fahrenheitWhileShown, partner);
    // QPointer turns null when its widget is destroyed, so this tells a deleted window from one
    // that is merely hidden.
    QVERIFY2(!about, "the About window outlived its showing");
    QCOMPARE(Q(FForm->Edit1->Text()), normalised);
    QCOMPARE(Q(FForm->Edit2->Text()), partner);
    QVERIFY(FErrors.isEmpty());
}

QTEST_MAIN(TestForm1Focus)
#include "tst_form1_focus.moc"
