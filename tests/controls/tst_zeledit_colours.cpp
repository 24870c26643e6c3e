// The focus-highlighting edit's looks: the focus colour that comes and goes,
// text that stays readable on it, the alignment, and the properties that a
// layout sets.

#include "ZelEditTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

#include <functional>

namespace {

// Each test builds a fresh TTestWindow or a lone TzelEdit, so no field state carries over; only
// the application palette is shared, and the tests that replace it put it back. A test sets
// colours and handlers first, then calls ShowActive, and only then sends keys, because a focus
// change needs an active window. Results are compared on two levels: what TzelEdit reports through
// Color or Alignment, and what the underlying widget holds in its palette or its QLineEdit
// alignment. PaletteChanges adds a third view by counting palette events, which shows writes that
// leave the colour as it was.
int PaletteChanges(QObject *watched, const std::function<void()> &action)
{
    struct TCounter : QObject
    {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::PaletteChange)
                ++Count;
            // False lets the event go on to the widget, so counting does not alter what is being
            // measured.
            return false;
        }
    } counter;
    // Only events delivered while the action runs are counted. One that is posted and delivered
    // later is missed.
    watched->installEventFilter(&counter);
    action();
    watched->removeEventFilter(&counter);
    return counter.Count;
}

} // namespace

class TestZelEditColours : public TZelEditTest
{
    Q_OBJECT

private slots:
    void focusColourComesAndGoes();
    void handlersSeeTheRightColour();
    void unchangedColourIsNotRepainted();
    void windowSwitchIsNoFocusChange();
    void textStaysReadableOnTheFocusColour();
    void systemColourFollowsThePalette();
    void alignment_data();
    void alignment();
    void sameAlignmentDoesNothing();
    void callsThroughTheBaseStand();
    void layoutSetsTheProperties();
};

void TestZelEditColours::focusColourComesAndGoes()
{
    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    // Second has no focus colour of its own set, so it serves as the reference for First's look
    // without focus.
    const QColor normal = Base(window.Second);
    QVERIFY(window.ShowActive());

    QCOMPARE(QApplication::focusWidget(), window.First);
    QCOMPARE(window.First->Color(), clSkyBlue);
    QCOMPARE(Base(window.First), SkyBlue);

    Click(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Second);
    QCOMPARE(window.First->Color(), clWindow);
    QCOMPARE(Base(window.First), normal);

    // Changed between two focus periods: recorded at the next gain, so the
    // new colour is the one that comes back.
    window.First->SetColor(clYellow);
    Click(window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Base(window.First), SkyBlue);
    Click(window, Qt::Key_Tab);
    QCOMPARE(window.First->Color(), clYellow);
    QCOMPARE(Base(window.First), QColor(255, 255, 0));

    // Set while focused: the colour recorded at the gain replaces it.
    Click(window, Qt::Key_Backtab, Qt::ShiftModifier);
    window.First->SetColor(clRed);
    Click(window, Qt::Key_Tab);
    QCOMPARE(window.First->Color(), clYellow);
}

// Pins the order inside a focus change: the focus colour is in place before OnEnter runs, and the
// normal one is back before OnExit runs. An exit handler that reads Color must get clWindow, not
// clSkyBlue.
void TestZelEditColours::handlersSeeTheRightColour()
{
    TTestWindow window;
    window.Second->SetColorOnEnter(clSkyBlue);
    // Both start as invalid colours, so a handler that is never called fails the comparisons
    // below.
    QColor seenOnEnter, seenOnExit;
    TColor colorOnExit = 0;
    window.Second->OnEnter = [&](QObject *Sender) {
        seenOnEnter = Base(static_cast<QWidget *>(Sender));
    };
    window.Second->OnExit = [&](QObject *Sender) {
        seenOnExit = Base(static_cast<QWidget *>(Sender));
        colorOnExit = static_cast<TzelEdit *>(Sender)->Color();
    };
    QVERIFY(window.ShowActive());
    // Read while First still has the focus. The first Tab then enters Second and the next one
    // leaves it.
    const QColor normal = Base(window.Second);

    Click(window, Qt::Key_Tab);
    QCOMPARE(seenOnEnter, SkyBlue);
    Click(window, Qt::Key_Tab);
    QCOMPARE(seenOnExit, normal);
    QCOMPARE(colorOnExit, clWindow);
}

void TestZelEditColours::unchangedColourIsNotRepainted()
{
    TTestWindow window;
    // Nobody configures First: its focus colour is its colour at construction.
    QCOMPARE(window.First->ColorOnEnter(), clWindow);
    // Colour and focus colour are made equal, so gaining focus, losing it and writing the same
    // colour again have nothing to change.
    window.Second->SetColor(clSkyBlue);
    window.Second->SetColorOnEnter(clSkyBlue);
    QVERIFY(window.ShowActive());

    const int firstChanges = PaletteChanges(window.First, [&] {
        window.First->setFocus(Qt::OtherFocusReason);
        Click(window, Qt::Key_Tab);
    });
    QCOMPARE(firstChanges, 0);
    QCOMPARE(window.First->Color(), clWindow);

    // The Tab in the first measurement gave Second the focus, so this one takes it away. The write
    // that follows repeats the colour already set.
    const int secondChanges = PaletteChanges(window.Second, [&] {
        Click(window, Qt::Key_Tab);
        window.Second->SetColor(clSkyBlue);
    });
    QCOMPARE(secondChanges, 0);
}

void TestZelEditColours::windowSwitchIsNoFocusChange()
{
    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    int enters = 0, exits = 0;
    // The handlers are set before the window is shown, so that the first focus gain is counted as
    // well.
    window.First->OnEnter = [&](QObject *) { ++enters; };
    window.First->OnExit = [&](QObject *) { ++exits; };
    QVERIFY(window.ShowActive());
    QCOMPARE(enters, 1);

    // Another window coming to the front leaves the field the window's
    // focused control: no exit, and no second entry when it returns.
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is asynchronous. Without both waits the checks could run before the switch has
    // happened and pass for nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(QApplication::focusWidget(), window.First);
    QCOMPARE(exits, 0);
    QCOMPARE(enters, 1);
    QCOMPARE(Base(window.First), SkyBlue);
}

// With light text (230) on a dark base, a light focus colour would leave the text unreadable. The
// text must turn dark during the focus and return to exactly 230 afterwards.
void TestZelEditColours::textStaysReadableOnTheFocusColour()
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // Set before the window is built, so that its fields start out with the dark palette.
    QApplication::setPalette(dark);

    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    QVERIFY(window.ShowActive());
    QCOMPARE(Base(window.First), SkyBlue);
    const QColor onFocus = window.First->palette().color(QPalette::Active, QPalette::Text);
    Click(window, Qt::Key_Tab);
    const QColor afterFocus = window.First->palette().color(QPalette::Active, QPalette::Text);

    // Restored ahead of the checks below because a failing check returns at once, and the dark
    // palette would then reach the later tests.
    QApplication::setPalette(original);
    QVERIFY2(onFocus.lightnessF() < 0.5, qPrintable(onFocus.name()));
    QCOMPARE(afterFocus, QColor(230, 230, 230));
}

// A system colour is looked up in the current palette and not frozen when it is set. Only the
// fixed focus colour ignores the theme change.
void TestZelEditColours::systemColourFollowsThePalette()
{
    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    window.Second->SetColor(clBtnFace);
    QVERIFY(window.ShowActive());

    const QPalette original = QApplication::palette();
    QPalette theme = original;
    theme.setColor(QPalette::Base, QColor(10, 20, 30));
    theme.setColor(QPalette::Button, QColor(40, 50, 60));
    QApplication::setPalette(theme);
    // Lets events posted by the palette change arrive before the colours are read.
    QCoreApplication::processEvents();
    const QColor focused = Base(window.First);
    const QColor window2 = Base(window.Third);
    const QColor face = Base(window.Second);
    Click(window, Qt::Key_Tab);
    // The colour that comes back is the system colour under the new theme, 10, 20, 30, and not the
    // base that was shown when First gained the focus.
    const QColor left = Base(window.First);
    QApplication::setPalette(original);

    QCOMPARE(focused, SkyBlue);
    QCOMPARE(window2, QColor(10, 20, 30));
    QCOMPARE(face, QColor(40, 50, 60));
    QCOMPARE(left, QColor(10, 20, 30));
}

void TestZelEditColours::alignment_data()
{
    QTest::addColumn<TAlignment>("value");
    QTest::addColumn<Qt::Alignment>("expected");
    // The conversion is needed because a value streamed into a row must have exactly its column's
    // type, and a bare Qt::AlignLeft is a single flag.
    QTest::newRow("left") << TzelEdit::taLeftJustify << Qt::Alignment(Qt::AlignLeft);
    // The style values of right (2) and centre (1) are not in the
    // enumeration's order; a straight cast would swap them.
    QTest::newRow("right") << TzelEdit::taRightJustify << Qt::Alignment(Qt::AlignRight);
    QTest::newRow("centre") << TzelEdit::taCenter << Qt::Alignment(Qt::AlignHCenter);
}

void TestZelEditColours::alignment()
{
    QFETCH(TAlignment, value);
    QFETCH(Qt::Alignment, expected);
    TTestWindow window;
    window.First->SetText(u"21.5");
    QVERIFY(window.ShowActive());
    // Start from another value so that every row is a change on a shown field.
    window.First->SetAlignment(value == TzelEdit::taCenter ? TzelEdit::taRightJustify : TzelEdit::taCenter);

    window.First->SetAlignment(value);
    QCOMPARE(window.First->Alignment(), value);
    const QLineEdit *base = window.First;
    QCOMPARE(base->alignment() & Qt::AlignHorizontal_Mask, expected);
    // A horizontal change must keep the vertical part. Writing only the expected flag to the
    // QLineEdit would lose the centring.
    QCOMPARE(base->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

void TestZelEditColours::sameAlignmentDoesNothing()
{
    TzelEdit edit;
    edit.SetAlignment(TzelEdit::taRightJustify);
    QLineEdit &base = edit;
    // Changed behind TzelEdit's back and without a vertical flag, so a repeated write that got
    // through would show as a different value.
    base.setAlignment(Qt::AlignLeft);
    edit.SetAlignment(TzelEdit::taRightJustify);
    QCOMPARE(base.alignment(), Qt::Alignment(Qt::AlignLeft));
}

// Regression: our maxLength hid QLineEdit's, and a limit set through a
// QLineEdit pointer was put back at the next key or write.
void TestZelEditColours::callsThroughTheBaseStand()
{
    TTestWindow window;
    QLineEdit *base = window.First;
    window.First->SetMaxLength(10);
    base->setMaxLength(4);
    base->setAlignment(Qt::AlignHCenter);
    QVERIFY(window.ShowActive());

    window.First->SetAlignment(TzelEdit::taLeftJustify);
    // A write and then key presses, since either could put the limit of 10 back. Typing 345 after
    // 12 gives 123, then 1234, and the 5 is dropped at the base's limit of 4.
    window.First->SetText(u"12");
    Type(window, QStringLiteral("345"));
    QCOMPARE(base->maxLength(), 4);
    QCOMPARE(base->text(), QStringLiteral("1234"));
    QCOMPARE(base->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The two limits are kept apart: MaxLength still reports 10 although the base now stops at 4.
    QCOMPARE(window.First->MaxLength(), 10);
}

void TestZelEditColours::layoutSetsTheProperties()
{
    // What a layout's stdset="0" properties do: write through the meta-object,
    // the alignment by its name.
    TzelEdit edit;
    // setProperty returns true only for a declared property that accepts the value. A misspelt
    // name would create a dynamic property and return false.
    QVERIFY(edit.setProperty("Alignment", QStringLiteral("taRightJustify")));
    QVERIFY(edit.setProperty("ColorOnEnter", QVariant(int(clSkyBlue))));
    QVERIFY(edit.setProperty("TabOnEnter", true));
    QVERIFY(edit.setProperty("MaxLength", 10));
    QCOMPARE(edit.Alignment(), TzelEdit::taRightJustify);
    QCOMPARE(edit.ColorOnEnter(), clSkyBlue);
    QVERIFY(edit.TabOnEnter());
    QCOMPARE(edit.MaxLength(), 10);
    QCOMPARE(edit.property("Alignment").value<TAlignment>(), TzelEdit::taRightJustify);
    // Older layouts store the ordinal.
    QVERIFY(edit.setProperty("Alignment", 2));
    // As an ordinal 2 means centre, while as a style value 2 means right, so the two numberings
    // must not be mixed.
    QCOMPARE(edit.Alignment(), TzelEdit::taCenter);
}

// Supplies a main that creates the QApplication these widgets need, then runs the private slots as
// tests, with alignment called once for each row of alignment_data.
QTEST_MAIN(TestZelEditColours)
#include "tst_zeledit_colours.moc"
