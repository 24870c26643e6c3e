// The focus-highlighting edit's keys: every typed character through
// OnKeyPress first, edit commands past it, one OnKeyUp per key released, and
// Enter that moves the focus where TabOnEnter asks.

#include "ZelEditTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>

class TestZelEditKeys : public TZelEditTest
{
    Q_OBJECT

private slots:
    void enterMovesTheFocus_data();
    void enterMovesTheFocus();
    void typedCharacters_data();
    void typedCharacters();
    void editCommandsBypassTheFilter();
    void everyBoundEditShortcutBypassesTheFilter();
    void severalCharactersAtOnce_data();
    void severalCharactersAtOnce();
    void autoRepeatGivesOneKeyUp();
    void keyReleaseGoesToTheNewFocus();
    void throwingHandlersAreReported();
};

void TestZelEditKeys::enterMovesTheFocus_data()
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

void TestZelEditKeys::enterMovesTheFocus()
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

void TestZelEditKeys::typedCharacters_data()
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

void TestZelEditKeys::typedCharacters()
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

void TestZelEditKeys::editCommandsBypassTheFilter()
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
void TestZelEditKeys::everyBoundEditShortcutBypassesTheFilter()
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

void TestZelEditKeys::severalCharactersAtOnce_data()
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
void TestZelEditKeys::severalCharactersAtOnce()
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

void TestZelEditKeys::autoRepeatGivesOneKeyUp()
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

void TestZelEditKeys::keyReleaseGoesToTheNewFocus()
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

void TestZelEditKeys::throwingHandlersAreReported()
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

QTEST_MAIN(TestZelEditKeys)
#include "tst_zeledit_keys.moc"
