#include "Forms.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

const QColor SkyBlue(166, 202, 240);

// A small window of three fields and a button, in focus order; the window
// owns the fields.
struct TTestWindow : QWidget
{
    TTestWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (TzelEdit *&edit : Edits) {
            edit = new TzelEdit(this);
            edit->SetKeyboard(&Application->Keyboard());
            layout->addWidget(edit);
        }
        layout->addWidget(new QPushButton(QStringLiteral("OK"), this));
    }

    bool ShowActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    TzelEdit *Edits[3] = {};
    TzelEdit *&First = Edits[0];
    TzelEdit *&Second = Edits[1];
    TzelEdit *&Third = Edits[2];
};

// Key events go to the window, which hands each to the widget that has the
// focus at that moment, as a keyboard's would.
void Click(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

void Type(QWidget &window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
}

QString Q(const UnicodeString &Text)
{
    return QString::fromStdU16String(Text);
}

QColor Base(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

int PaletteChanges(QObject *watched, const std::function<void()> &action)
{
    struct TCounter : QObject
    {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::PaletteChange)
                ++Count;
            return false;
        }
    } counter;
    watched->installEventFilter(&counter);
    action();
    watched->removeEventFilter(&counter);
    return counter.Count;
}

// The converter's kind of keystroke filter: digits and Backspace pass, ','
// becomes '.', everything else is refused.
struct TFilter
{
    int Calls = 0;
    int Last = -1;

    TKeyPressEvent Handler()
    {
        return [this](QObject *, char16_t &Key) {
            ++Calls;
            Last = Key;
            if (Key == u',')
                Key = u'.';
            else if (!(Key >= u'0' && Key <= u'9') && Key != u'\b' && Key != u'.')
                Key = u'\0';
        };
    }
};

} // namespace

class TestZelEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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

    void enterMovesTheFocus_data();
    void enterMovesTheFocus();

    void typedCharacters_data();
    void typedCharacters();
    void editCommandsBypassTheFilter();
    void everyBoundEditShortcutBypassesTheFilter();
    void autoRepeatGivesOneKeyUp();
    void severalCharactersAtOnce_data();
    void severalCharactersAtOnce();
    void keyReleaseGoesToTheNewFocus();
    void keyDownSeen_data();
    void keyDownSeen();
    void heldKeyIsOneKeystroke_data();
    void heldKeyIsOneKeystroke();
    void keysDownAreReleasedBeforeTheFocusLeaves_data();
    void keysDownAreReleasedBeforeTheFocusLeaves();
    void accessibleEditsAreAnnouncedAtOnce_data();
    void accessibleEditsAreAnnouncedAtOnce();
    void validatorOnlyAsks();

    void selectAllOnFocusGain_data();
    void selectAllOnFocusGain();
    void firstFieldOfANewWindowIsSelected();
    void focusByMouseButton_data();
    void focusByMouseButton();

    void throwingHandlersAreReported();
    void writtenTextIsNotCutToMaxLength();
    void refusedPastesBeepTypingDoesNot();
    void pasteAfterShorteningALongWrittenTextKeepsTheLimit_data();
    void pasteAfterShorteningALongWrittenTextKeepsTheLimit();

private:
    std::unique_ptr<TApplication> FApplication;
    QStringList FBoxes;
    QStringList FCaptions;
};

void TestZelEdit::initTestCase()
{
    FApplication = std::make_unique<TApplication>();
    FApplication->SetErrorBox([this](const QString &Text, const QString &Caption) {
        FBoxes << Text;
        FCaptions << Caption;
    });
}

void TestZelEdit::init()
{
    FBoxes.clear();
    FCaptions.clear();
}

void TestZelEdit::focusColourComesAndGoes()
{
    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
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

void TestZelEdit::handlersSeeTheRightColour()
{
    TTestWindow window;
    window.Second->SetColorOnEnter(clSkyBlue);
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
    const QColor normal = Base(window.Second);

    Click(window, Qt::Key_Tab);
    QCOMPARE(seenOnEnter, SkyBlue);
    Click(window, Qt::Key_Tab);
    QCOMPARE(seenOnExit, normal);
    QCOMPARE(colorOnExit, clWindow);
}

void TestZelEdit::unchangedColourIsNotRepainted()
{
    TTestWindow window;
    // Nobody configures First: its focus colour is its colour at construction.
    QCOMPARE(window.First->ColorOnEnter(), clWindow);
    window.Second->SetColor(clSkyBlue);
    window.Second->SetColorOnEnter(clSkyBlue);
    QVERIFY(window.ShowActive());

    const int firstChanges = PaletteChanges(window.First, [&] {
        window.First->setFocus(Qt::OtherFocusReason);
        Click(window, Qt::Key_Tab);
    });
    QCOMPARE(firstChanges, 0);
    QCOMPARE(window.First->Color(), clWindow);

    const int secondChanges = PaletteChanges(window.Second, [&] {
        Click(window, Qt::Key_Tab);
        window.Second->SetColor(clSkyBlue);
    });
    QCOMPARE(secondChanges, 0);
}

void TestZelEdit::windowSwitchIsNoFocusChange()
{
    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    int enters = 0, exits = 0;
    window.First->OnEnter = [&](QObject *) { ++enters; };
    window.First->OnExit = [&](QObject *) { ++exits; };
    QVERIFY(window.ShowActive());
    QCOMPARE(enters, 1);

    // Another window coming to the front leaves the field the window's
    // focused control: no exit, and no second entry when it returns.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(QApplication::focusWidget(), window.First);
    QCOMPARE(exits, 0);
    QCOMPARE(enters, 1);
    QCOMPARE(Base(window.First), SkyBlue);
}

void TestZelEdit::textStaysReadableOnTheFocusColour()
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);

    TTestWindow window;
    window.First->SetColorOnEnter(clSkyBlue);
    QVERIFY(window.ShowActive());
    QCOMPARE(Base(window.First), SkyBlue);
    const QColor onFocus = window.First->palette().color(QPalette::Active, QPalette::Text);
    Click(window, Qt::Key_Tab);
    const QColor afterFocus = window.First->palette().color(QPalette::Active, QPalette::Text);

    QApplication::setPalette(original);
    QVERIFY2(onFocus.lightnessF() < 0.5, qPrintable(onFocus.name()));
    QCOMPARE(afterFocus, QColor(230, 230, 230));
}

void TestZelEdit::systemColourFollowsThePalette()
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
    QCoreApplication::processEvents();
    const QColor focused = Base(window.First);
    const QColor window2 = Base(window.Third);
    const QColor face = Base(window.Second);
    Click(window, Qt::Key_Tab);
    const QColor left = Base(window.First);
    QApplication::setPalette(original);

    QCOMPARE(focused, SkyBlue);
    QCOMPARE(window2, QColor(10, 20, 30));
    QCOMPARE(face, QColor(40, 50, 60));
    QCOMPARE(left, QColor(10, 20, 30));
}

void TestZelEdit::alignment_data()
{
    QTest::addColumn<TAlignment>("value");
    QTest::addColumn<Qt::Alignment>("expected");
    QTest::newRow("left") << TzelEdit::taLeftJustify << Qt::Alignment(Qt::AlignLeft);
    // The style values of right (2) and centre (1) are not in the
    // enumeration's order; a straight cast would swap them.
    QTest::newRow("right") << TzelEdit::taRightJustify << Qt::Alignment(Qt::AlignRight);
    QTest::newRow("centre") << TzelEdit::taCenter << Qt::Alignment(Qt::AlignHCenter);
}

void TestZelEdit::alignment()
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
    QCOMPARE(base->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

void TestZelEdit::sameAlignmentDoesNothing()
{
    TzelEdit edit;
    edit.SetAlignment(TzelEdit::taRightJustify);
    QLineEdit &base = edit;
    base.setAlignment(Qt::AlignLeft);
    edit.SetAlignment(TzelEdit::taRightJustify);
    QCOMPARE(base.alignment(), Qt::Alignment(Qt::AlignLeft));
}

// Regression: our maxLength hid QLineEdit's, and a limit set through a
// QLineEdit pointer was put back at the next key or write.
void TestZelEdit::callsThroughTheBaseStand()
{
    TTestWindow window;
    QLineEdit *base = window.First;
    window.First->SetMaxLength(10);
    base->setMaxLength(4);
    base->setAlignment(Qt::AlignHCenter);
    QVERIFY(window.ShowActive());

    window.First->SetAlignment(TzelEdit::taLeftJustify);
    window.First->SetText(u"12");
    Type(window, QStringLiteral("345"));
    QCOMPARE(base->maxLength(), 4);
    QCOMPARE(base->text(), QStringLiteral("1234"));
    QCOMPARE(base->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(window.First->MaxLength(), 10);
}

void TestZelEdit::layoutSetsTheProperties()
{
    // What a layout's stdset="0" properties do: write through the meta-object,
    // the alignment by its name.
    TzelEdit edit;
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
    QCOMPARE(edit.Alignment(), TzelEdit::taCenter);
}

void TestZelEdit::enterMovesTheFocus_data()
{
    QTest::addColumn<bool>("tabOnEnter");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("refuseEnter");
    QTest::addColumn<int>("target");

    QTest::newRow("enter goes to the next field") << true << "window" << false << false << 2;
    QTest::newRow("shift+enter goes to the previous field") << true << "window" << true << false << 0;
    QTest::newRow("TabOnEnter off") << false << "window" << false << false << 1;
    QTest::newRow("no owner") << true << "none" << false << false << 1;
    QTest::newRow("owner is no widget") << true << "object" << false << false << 1;
    QTest::newRow("handler replaces enter by #0") << true << "window" << false << true << 1;
}

void TestZelEdit::enterMovesTheFocus()
{
    QFETCH(bool, tabOnEnter);
    QFETCH(QString, owner);
    QFETCH(bool, shift);
    QFETCH(bool, refuseEnter);
    QFETCH(int, target);

    TTestWindow window;
    QObject plainOwner;
    TzelEdit *edit = window.Second;
    QCOMPARE(edit->Owner(), &window);
    if (owner == "none")
        edit->SetOwner(nullptr);
    else if (owner == "object")
        edit->SetOwner(&plainOwner);
    edit->SetTabOnEnter(tabOnEnter);
    QWidget *focusDuringKey = nullptr;
    edit->OnKeyPress = [&](QObject *, char16_t &Key) {
        focusDuringKey = QApplication::focusWidget();
        if (refuseEnter && Key == u'\r')
            Key = u'\0';
    };
    int returns = 0;
    QWidget *focusAtReturn = nullptr;
    connect(edit, &QLineEdit::returnPressed, this, [&] {
        ++returns;
        focusAtReturn = QApplication::focusWidget();
    });
    QVERIFY(window.ShowActive());
    edit->setFocus(Qt::TabFocusReason);

    // Delivered without processing the queue afterwards (QTest::keyPress
    // would), so that a queued move can be told from an immediate one.
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    qt_handleKeyEvent(window.windowHandle(), QEvent::KeyPress, Qt::Key_Return, modifiers,
                      QStringLiteral("\r"));
    QCOMPARE(focusDuringKey, edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    // The Enter character goes on to the edit, which handles it before the
    // focus moves, unless the handler refused it.
    QCOMPARE(returns, refuseEnter ? 0 : 1);
    QCOMPARE(focusAtReturn, refuseEnter ? nullptr : edit);

    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), window.Edits[target]);
}

void TestZelEdit::typedCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("seen");
    QTest::addColumn<QString>("after");

    // The field holds "12" with the caret between 1 and 2. seen -1: the
    // handler was not called.
    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("digit passes") << int(Qt::Key_7) << none << int('7') << "172";
    QTest::newRow("comma replaced by point") << int(Qt::Key_Comma) << none << int(',') << "1.2";
    QTest::newRow("letter refused") << int(Qt::Key_X) << none << int('x') << "12";
    QTest::newRow("backspace passes") << int(Qt::Key_Backspace) << none << 8 << "2";
    QTest::newRow("enter is CR") << int(Qt::Key_Return) << none << 13 << "12";
    QTest::newRow("escape is ESC") << int(Qt::Key_Escape) << none << 27 << "12";
    // Refused, so the edit's own Ctrl+K (delete to the end) never runs.
    QTest::newRow("ctrl+K is its control character")
        << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << 11 << "12";
    QTest::newRow("delete types nothing") << int(Qt::Key_Delete) << none << -1 << "1";
    QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << none << -1 << "12";
}

void TestZelEdit::typedCharacters()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, seen);
    QFETCH(QString, after);

    TTestWindow window;
    TFilter filter;
    window.First->OnKeyPress = filter.Handler();
    window.First->SetText(u"12");
    QVERIFY(window.ShowActive());
    window.First->setCursorPosition(1);

    Click(window, Qt::Key(key), modifiers);
    QCOMPARE(filter.Last, seen);
    QCOMPARE(filter.Calls, seen < 0 ? 0 : 1);
    QCOMPARE(window.First->text(), after);
}

void TestZelEdit::editCommandsBypassTheFilter()
{
    TTestWindow window;
    TFilter filter;
    window.First->OnKeyPress = filter.Handler();
    window.First->SetText(u"12");
    QVERIFY(window.ShowActive());
    window.First->setCursorPosition(2);

    QApplication::clipboard()->setText(QStringLiteral("34"));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.First->text(), QStringLiteral("1234"));
    Click(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.First->text(), QStringLiteral("12"));
    Click(window, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.First->selectedText(), QStringLiteral("12"));
    QCOMPARE(filter.Calls, 0);

    // The same control character arriving as a plain character is typing,
    // and the filter refuses it.
    QKeyEvent ctrlV(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x16)));
    QApplication::sendEvent(QApplication::focusWidget(), &ctrlV);
    QCOMPARE(filter.Last, 0x16);
    QCOMPARE(window.First->text(), QStringLiteral("12"));
}

// Edit commands are looked for only on key presses that can carry one; a
// shortcut of the theme without Ctrl, Alt or Meta (Shift+Insert pastes on
// X11 and Windows) must still be one. The key press brings a digit along, so
// a shortcut taken for typing would reach the filter.
void TestZelEdit::everyBoundEditShortcutBypassesTheFilter()
{
    TTestWindow window;
    TFilter filter;
    window.First->OnKeyPress = filter.Handler();
    QVERIFY(window.ShowActive());
    QApplication::clipboard()->setText(QStringLiteral("34"));

    const QKeySequence::StandardKey commands[] = {
        QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
    };
    int withoutCtrl = 0;
    for (const QKeySequence::StandardKey command : commands) {
        for (const QKeySequence &binding : QKeySequence::keyBindings(command)) {
            if (binding.count() != 1)
                continue;
            const QKeyCombination chord = binding[0];
            if (!(chord.keyboardModifiers()
                  & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                ++withoutCtrl;
            window.First->SetText(u"12");
            QKeyEvent press(QEvent::KeyPress, chord.key(), chord.keyboardModifiers(),
                            QStringLiteral("5"));
            QApplication::sendEvent(window.First, &press);
            QVERIFY2(filter.Calls == 0, qPrintable(binding.toString()));
        }
    }
    // The theme here binds Shift+Insert and Shift+Delete.
    QVERIFY(withoutCtrl >= 2);
}

void TestZelEdit::severalCharactersAtOnce_data()
{
    QTest::addColumn<bool>("inputMethod");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // The field's text is all selected before the characters arrive.
    QTest::newRow("key event 1..2") << false << "" << "1..2" << "1.2";
    QTest::newRow("key event 12,5,") << false << "" << "12,5," << "12.5";
    QTest::newRow("commit 1..2") << true << "" << "1..2" << "1.2";
    QTest::newRow("commit x+y") << true << "7" << "x+y" << "7";
    QTest::newRow("commit 5 over the selection") << true << "3.5" << "5" << "5";
    // The whole text is checked, selection or not.
    QTest::newRow("commit .5 over a selected separator") << true << "3.5" << ".5" << "5";
}

// Regression: an input method's commit went in unfiltered (x+y), and a key
// event with several characters was checked against the text as it was
// before any of them (1.. brought two separators).
void TestZelEdit::severalCharactersAtOnce()
{
    QFETCH(bool, inputMethod);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    TTestWindow window;
    TzelEdit *edit = window.First;
    QStringList seen;
    // One separator at most, counting the text as it stands now.
    edit->OnKeyPress = [edit, &seen](QObject *, char16_t &Key) {
        seen << edit->text();
        if (Key == u',' || Key == u'.')
            Key = edit->text().contains(u'.') ? u'\0' : u'.';
        else if (!(Key >= u'0' && Key <= u'9'))
            Key = u'\0';
    };
    edit->SetText(UnicodeString(before.toStdU16String()));
    QVERIFY(window.ShowActive());
    edit->selectAll();

    if (inputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    } else {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    }
    QCOMPARE(edit->text(), after);
    QCOMPARE(seen.size(), typed.size());
}

void TestZelEdit::autoRepeatGivesOneKeyUp()
{
    TTestWindow window;
    int keyUps = 0;
    int lastKey = 0;
    window.First->OnKeyUp = [&](QObject *, int &Key, TShiftState) {
        ++keyUps;
        lastKey = Key;
    };
    QVERIFY(window.ShowActive());
    window.First->clear();

    QWindow *handle = window.windowHandle();
    const QString seven = QStringLiteral("7");
    qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, seven);
    for (int i = 0; i < 3; ++i) {
        qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, seven, true);
        qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, seven, true);
    }
    QCOMPARE(keyUps, 0);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, seven);

    QCOMPARE(window.First->text(), QStringLiteral("7777"));
    QCOMPARE(keyUps, 1);
    QCOMPARE(lastKey, int(Qt::Key_7));
}

void TestZelEdit::keyReleaseGoesToTheNewFocus()
{
    TTestWindow window;
    QStringList keyUps;
    for (TzelEdit *edit : window.Edits)
        edit->OnKeyUp = [&](QObject *Sender, int &, TShiftState) { keyUps << Sender->objectName(); };
    window.First->setObjectName("First");
    window.Second->setObjectName("Second");
    QVERIFY(window.ShowActive());

    Click(window, Qt::Key_Tab);
    QCOMPARE(keyUps, QStringList{"Second"});
}

void TestZelEdit::keyDownSeen_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("seen");

    // Keys: "p" and "r" press and release 7 in the field that has the focus;
    // "t" presses and releases Tab; "w" presses 7 in another window, whose
    // closing hands the focus back before "r"; "P" and "R" press Shift+1 and
    // release 1 after Shift went up (same scan code, another key code).
    // seen: KeyDownSeen() of each OnKeyUp, in order, as F(irst) or S(econd)
    // with + or -.
    QTest::newRow("pressed and released here") << "pr" << "F+";
    QTest::newRow("Tab's release in the field it moved to") << "t" << "S-";
    QTest::newRow("pressed in another window") << "wr" << "F-";
    QTest::newRow("the key's code changed with Shift") << "PR" << "F+ F+";
    QTest::newRow("released twice") << "prr" << "F+ F-";
}

void TestZelEdit::keyDownSeen()
{
    QFETCH(QString, keys);
    QFETCH(QString, seen);

    TTestWindow window;
    QStringList keyUps;
    for (TzelEdit *edit : {window.First, window.Second}) {
        edit->OnKeyUp = [&keyUps, edit, &window](QObject *, int &, TShiftState) {
            keyUps << QString(edit == window.First ? u'F' : u'S') + (edit->KeyDownSeen() ? u'+' : u'-');
        };
    }
    QVERIFY(window.ShowActive());

    const auto toFocus = [](QKeyEvent event) { QApplication::sendEvent(QApplication::focusWidget(), &event); };
    constexpr quint32 scanOf1 = 10;
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case u'p': QTest::keyPress(window.windowHandle(), Qt::Key_7); break;
        case u'r': QTest::keyRelease(window.windowHandle(), Qt::Key_7); break;
        case u't': Click(window, Qt::Key_Tab); break;
        case u'w': {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QTest::keyPress(other.windowHandle(), Qt::Key_7);
            other.close();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            break;
        }
        case u'P':
            toFocus(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0));
            toFocus(QKeyEvent(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, scanOf1, 0, 0,
                              QStringLiteral("!")));
            break;
        case u'R':
            toFocus(QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 0));
            toFocus(QKeyEvent(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, scanOf1, 0, 0,
                              QStringLiteral("1")));
            break;
        }
    }
    QCOMPARE(keyUps.join(u' '), seen);
}

void TestZelEdit::heldKeyIsOneKeystroke_data()
{
    QTest::addColumn<QString>("delivery");

    // How a platform delivers the key 7 held down until it repeats three
    // times: "p" a plain press, "P" a press flagged as a repeat, "R" a
    // release flagged as a repeat, "r" the plain release.
    QTest::newRow("repeats flagged as such (X11 with detectable auto-repeat)") << "pPPPr";
    QTest::newRow("repeats as plain presses") << "ppppr";
    QTest::newRow("flagged and plain repeats mixed") << "pPpPr";
}

// Regression: every repeat of a held key counted as a keystroke of its own
// (the field converted, or the minus key flipped the sign, while the key was
// still down).
void TestZelEdit::heldKeyIsOneKeystroke()
{
    QFETCH(QString, delivery);

    TTestWindow window;
    QStringList keyUps;
    window.First->OnKeyUp = [&](QObject *, int &Key, TShiftState) {
        keyUps << QStringLiteral("%1%2 from '%3' to '%4'")
                      .arg(QKeySequence(Key).toString(), window.First->KeyDownSeen() ? "+" : "-",
                           Q(window.First->TextBeforeKeys()), window.First->text());
    };
    QVERIFY(window.ShowActive());
    window.First->SetText(u"5");
    window.First->end(false);

    QWindow *handle = window.windowHandle();
    const QString seven = QStringLiteral("7");
    for (const QChar step : delivery) {
        const bool press = step.toLower() == u'p';
        qt_handleKeyEvent(handle, press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_7,
                          Qt::NoModifier, seven, step.isUpper());
        if (step != u'r')
            QCOMPARE(keyUps, QStringList());
    }
    QCOMPARE(window.First->text(), QStringLiteral("57777"));
    QCOMPARE(keyUps, QStringList{"7+ from '5' to '57777'"});
}

void TestZelEdit::keysDownAreReleasedBeforeTheFocusLeaves_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events");

    // Steps: "+7" and "-7" press and release 7, "+T" and "-T" Tab, "+S" and
    // "-S" Shift (on its own), each where the focus is at that moment; "click" clicks
    // into Second; "away" makes another window active, "back" this one again.
    // Events: each field's OnKeyUp (key, + if it went down there, the text it
    // started from) and OnExit, F(irst) or S(econd).
    QTest::newRow("digit held over Tab")
        << "+7 +T -7 -T" << "F up 7+ '' | F exit | S up 7- | S up Tab-";
    QTest::newRow("digit held over Tab, Tab released first")
        << "+7 +T -T -7" << "F up 7+ '' | F exit | S up Tab- | S up 7-";
    QTest::newRow("two digits held over Tab") << "+7 +8 +T -8 -7 -T"
                                              << "F up 7+ '' | F up 8+ '78' | F exit | S up 8- | S up 7- | S up Tab-";
    QTest::newRow("digit held over a click") << "+7 click -7" << "F up 7+ '' | F exit | S up 7-";
    QTest::newRow("digit held over a window switch")
        << "+7 away -7 back +8 -8" << "F up 7+ '' | F up 8+ '7'";
    // A key that typed nothing ends unheard: leaving converts nothing.
    QTest::newRow("Shift held over Tab") << "+S +T -T -S" << "F exit | S up Tab- | S up Shift-";
    QTest::newRow("Shift and a digit held over Tab")
        << "+S +7 +T -T -7 -S" << "F up Shift+ '' | F up 7+ '7' | F exit | S up Tab- | S up 7- | S up Shift-";
}

// A key that went down in a field converts there, before anything else
// happens to the field, wherever its release lands later.
void TestZelEdit::keysDownAreReleasedBeforeTheFocusLeaves()
{
    QFETCH(QString, steps);
    QFETCH(QString, events);

    TTestWindow window;
    QStringList seen;
    for (TzelEdit *edit : {window.First, window.Second}) {
        const QString name = edit == window.First ? "F" : "S";
        edit->OnKeyUp = [&seen, edit, name](QObject *, int &Key, TShiftState) {
            const QString key = Key == Qt::Key_Shift ? QStringLiteral("Shift") : QKeySequence(Key).toString();
            QString event = QStringLiteral("%1 up %2%3").arg(name, key, edit->KeyDownSeen() ? "+" : "-");
            if (edit->KeyDownSeen())
                event += QStringLiteral(" '%1'").arg(Q(edit->TextBeforeKeys()));
            seen << event;
        };
        edit->OnExit = [&seen, name](QObject *) { seen << name + " exit"; };
    }
    QVERIFY(window.ShowActive());
    window.First->clear();
    QWidget other;

    const auto key = [](QChar which) {
        return which == u'T' ? Qt::Key_Tab : which == u'S' ? Qt::Key_Shift : Qt::Key(which.unicode());
    };
    for (const QString &step : steps.split(u' ')) {
        if (step == "click") {
            const QPoint at = window.Second->mapTo(&window, window.Second->rect().center());
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        } else if (step == "away") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (step == "back") {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else {
            QWindow *focus = QGuiApplication::focusWindow();
            QVERIFY(focus);
            if (step.startsWith(u'+'))
                QTest::keyPress(focus, key(step[1]));
            else
                QTest::keyRelease(focus, key(step[1]));
        }
    }
    QCOMPARE(seen.join(QStringLiteral(" | ")), events);
}

void TestZelEdit::accessibleEditsAreAnnouncedAtOnce_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("after");

    // The field holds 12; edits as an assistive technology makes them.
    QTest::newRow("value set") << "value" << "98.6";
    QTest::newRow("text replaced") << "replace" << "198";
    QTest::newRow("text inserted") << "insert" << "125";
    QTest::newRow("text deleted") << "delete" << "2";
}

// Voice control and on-screen keyboards edit through the accessibility
// interface: an edit of the user's with no key to announce it.
void TestZelEdit::accessibleEditsAreAnnouncedAtOnce()
{
    QFETCH(QString, edit);
    QFETCH(QString, after);

    TTestWindow window;
    int changes = 0;
    QString announced;
    window.Second->OnChangeWithoutKeyUp = [&](QObject *Sender) {
        ++changes;
        announced = static_cast<QLineEdit *>(Sender)->text();
    };
    window.Second->SetText(u"12");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    QCoreApplication::sendPostedEvents();

    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(window.Second);
    QVERIFY(field && field->editableTextInterface());
    if (edit == "value")
        field->setText(QAccessible::Value, after);
    else if (edit == "replace")
        field->editableTextInterface()->replaceText(1, 2, QStringLiteral("98"));
    else if (edit == "insert")
        field->editableTextInterface()->insertText(2, QStringLiteral("5"));
    else
        field->editableTextInterface()->deleteText(0, 1);
    QCOMPARE(window.Second->text(), after);
    QCOMPARE(changes, 0);
    QTRY_COMPARE(changes, 1);
    QCOMPARE(announced, after);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changes, 1);
}

// Regression: the validator beeped, and adopted the text as written, when
// hasAcceptableInput() asked about it on focus loss.
void TestZelEdit::validatorOnlyAsks()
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

void TestZelEdit::selectAllOnFocusGain_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("selected");
    QTest::newRow("tab") << Qt::TabFocusReason << true;
    QTest::newRow("backtab") << Qt::BacktabFocusReason << true;
    QTest::newRow("window activation") << Qt::ActiveWindowFocusReason << true;
    QTest::newRow("program") << Qt::OtherFocusReason << true;
    // A click places the caret where it lands.
    QTest::newRow("mouse") << Qt::MouseFocusReason << false;
}

void TestZelEdit::selectAllOnFocusGain()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, selected);
    TTestWindow window;
    window.Second->SetText(u"98.6");
    QVERIFY(window.ShowActive());
    window.Second->setCursorPosition(1);

    window.Second->setFocus(reason);
    QCOMPARE(window.Second->selectedText(), selected ? QStringLiteral("98.6") : QString());
}

void TestZelEdit::focusByMouseButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("selected");

    QTest::newRow("left click keeps the caret where it lands") << Qt::LeftButton << "";
    QTest::newRow("right click selects all") << Qt::RightButton << "98.6";
    QTest::newRow("middle click selects all") << Qt::MiddleButton << "98.6";
}

// The button is pressed and released through the window, as a mouse's are.
void TestZelEdit::focusByMouseButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, selected);

    TTestWindow window;
    window.Second->SetText(u"98.6");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    window.Second->setCursorPosition(0);
    // Where there is a primary selection, a middle click would paste it.
    QGuiApplication::clipboard()->clear(QClipboard::Selection);

    const QPoint at = window.Second->mapTo(&window, QPoint(4, window.Second->height() / 2));
    QTest::mousePress(window.windowHandle(), button, {}, at);
    QCOMPARE(QApplication::focusWidget(), window.Second);
    QCOMPARE(window.Second->selectedText(), selected);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QCOMPARE(button, Qt::RightButton);
        menu->close();
    } else {
        QTest::mouseRelease(window.windowHandle(), button, {}, at);
    }
    QCOMPARE(window.Second->selectedText(), selected);
    QCOMPARE(window.Second->text(), QStringLiteral("98.6"));
}

void TestZelEdit::firstFieldOfANewWindowIsSelected()
{
    TTestWindow window;
    window.First->SetText(u"0");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    QCOMPARE(window.First->selectedText(), QStringLiteral("0"));
    // Typing replaces the whole text.
    Click(window, Qt::Key_5);
    QCOMPARE(window.First->text(), QStringLiteral("5"));
}

void TestZelEdit::throwingHandlersAreReported()
{
    TTestWindow window;
    int keyUps = 0;
    window.First->OnKeyUp = [&](QObject *, int &, TShiftState) {
        ++keyUps;
        throw EConvertError(u"'x' is not a valid floating point value");
    };
    window.First->OnKeyPress = [](QObject *, char16_t &Key) {
        if (Key == u'9')
            throw EOverflow();
    };
    QVERIFY(window.ShowActive());
    window.First->clear();

    Click(window, Qt::Key_1);
    QCOMPARE(FBoxes, QStringList{"'x' is not a valid floating point value."});
    QCOMPARE(FCaptions, QStringList{Application->Title()});

    // A failing key handler ends the key's handling: nothing is typed.
    Click(window, Qt::Key_9);
    QCOMPARE(FBoxes.size(), 3);
    QCOMPARE(FBoxes.at(1), QStringLiteral("Floating point overflow."));

    Click(window, Qt::Key_2);
    QCOMPARE(window.First->text(), QStringLiteral("12"));
    QCOMPARE(keyUps, 3);
    QCOMPARE(QApplication::focusWidget(), window.First);
}

void TestZelEdit::writtenTextIsNotCutToMaxLength()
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
void TestZelEdit::refusedPastesBeepTypingDoesNot()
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

    QMimeData data;
    data.setText(QStringLiteral("9"));
    QDragEnterEvent enter(edit->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(edit->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QCOMPARE(edit->Beeps, 2);

    // What fits goes in whole, without a sound.
    Click(window, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    Click(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12349"));
    QCOMPARE(edit->Beeps, 2);
}

void TestZelEdit::pasteAfterShorteningALongWrittenTextKeepsTheLimit_data()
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

void TestZelEdit::pasteAfterShorteningALongWrittenTextKeepsTheLimit()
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

QTEST_MAIN(TestZelEdit)
#include "tst_zeledit.moc"
