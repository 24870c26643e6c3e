// What a number field's input (FieldInput.h) makes of the user's keys and
// edits, on a small window of fields: a release converts where its key went
// down, a held key converts once at its release, keys still down when the
// focus leaves convert before the field's exit, and an edit that no key
// release follows converts right after it, once.

#include "FieldInput.h"
#include "ZelEditTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <memory>
#include <span>

namespace {

// The window's first two fields, each with its input, which records every
// conversion it hands over: the field, the text then and where keys typed.
struct TInputWindow : TTestWindow
{
    TInputWindow()
    {
        for (TzelEdit *edit : {First, Second}) {
            const QString name = edit == First ? QStringLiteral("F") : QStringLiteral("S");
            auto input = std::make_unique<TFieldInput>(*edit, Application->Keyboard());
            input->OnConvert = [this, edit, name](std::span<const std::size_t> Typed) {
                QStringList typed;
                for (const std::size_t at : Typed)
                    typed << QString::number(at);
                Conversions << QStringLiteral("%1 '%2' typed %3").arg(name, edit->text(), typed.join(u','));
            };
            TFieldInput *raw = input.get();
            edit->OnKeyPress = [raw](QObject *, char16_t &Key) { raw->KeyPress(Key); };
            edit->OnKeyUp = [raw](QObject *, int &, TShiftState) { raw->KeyUp(); };
            Inputs.push_back(std::move(input));
        }
    }

    QStringList Conversions;
    std::vector<std::unique_ptr<TFieldInput>> Inputs;
};

} // namespace

class TestFieldInput : public TZelEditTest
{
    Q_OBJECT

private slots:
    void releaseConvertsWhereItsKeyWentDown_data();
    void releaseConvertsWhereItsKeyWentDown();
    void heldKeyIsOneKeystroke_data();
    void heldKeyIsOneKeystroke();
    void keysDownConvertBeforeTheFocusLeaves_data();
    void keysDownConvertBeforeTheFocusLeaves();
    void accessibleEditsConvertAtOnce_data();
    void accessibleEditsConvertAtOnce();
    void editWithoutItsKeyConvertsAtOnce_data();
    void editWithoutItsKeyConvertsAtOnce();
    void writtenTextIsNeitherTypedNorConverted();
};

void TestFieldInput::releaseConvertsWhereItsKeyWentDown_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("seen");

    // Keys: "p" and "r" press and release 7 in the field that has the focus;
    // "t" presses and releases Tab; "w" presses 7 in another window, whose
    // closing hands the focus back before "r"; "P" and "R" press Shift+1 and
    // release 1 after Shift went up (same scan code, another key code).
    // seen: each OnKeyUp, in order, as F(irst) or S(econd), with + if it
    // converted and - if not.
    QTest::newRow("pressed and released here") << "pr" << "F+";
    QTest::newRow("Tab's release in the field it moved to") << "t" << "S-";
    QTest::newRow("pressed in another window") << "wr" << "F-";
    QTest::newRow("the key's code changed with Shift") << "PR" << "F+ F+";
    QTest::newRow("released twice") << "prr" << "F+ F-";
}

void TestFieldInput::releaseConvertsWhereItsKeyWentDown()
{
    QFETCH(QString, keys);
    QFETCH(QString, seen);

    TInputWindow window;
    QStringList keyUps;
    for (TzelEdit *edit : {window.First, window.Second}) {
        TFieldInput *input = window.Inputs[edit == window.First ? 0 : 1].get();
        edit->OnKeyUp = [&keyUps, &window, edit, input](QObject *, int &, TShiftState) {
            const qsizetype before = window.Conversions.size();
            input->KeyUp();
            keyUps << QString(edit == window.First ? u'F' : u'S')
                          + (window.Conversions.size() > before ? u'+' : u'-');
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

void TestFieldInput::heldKeyIsOneKeystroke_data()
{
    QTest::addColumn<QString>("delivery");

    // How a platform delivers the key 7 held down until it repeats three
    // times: "p" a plain press, "P" a press flagged as a repeat, "R" a
    // release flagged as a repeat, "r" the plain release.
    QTest::newRow("repeats flagged as such (X11 with detectable auto-repeat)") << "pPPPr";
    QTest::newRow("repeats as plain presses") << "ppppr";
    QTest::newRow("flagged and plain repeats mixed") << "pPpPr";
    QTest::newRow("repeats as flagged releases and presses") << "pRPRPRPr";
}

// Regression: every repeat of a held key counted as a keystroke of its own
// (the field converted, or the minus key flipped the sign, while the key was
// still down).
void TestFieldInput::heldKeyIsOneKeystroke()
{
    QFETCH(QString, delivery);

    TInputWindow window;
    QVERIFY(window.ShowActive());
    window.First->SetText(u"5");
    window.First->end(false);
    QCoreApplication::sendPostedEvents();
    window.Conversions.clear();

    QWindow *handle = window.windowHandle();
    const QString seven = QStringLiteral("7");
    for (const QChar step : delivery) {
        const bool press = step.toLower() == u'p';
        qt_handleKeyEvent(handle, press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_7,
                          Qt::NoModifier, seven, step.isUpper());
        QCoreApplication::sendPostedEvents();
        if (step != u'r')
            QCOMPARE(window.Conversions, QStringList());
    }
    QCOMPARE(window.First->text(), QStringLiteral("57777"));
    QCOMPARE(window.Conversions, QStringList{"F '57777' typed 1,2,3,4"});
}

void TestFieldInput::keysDownConvertBeforeTheFocusLeaves_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events");

    // Steps: "+7" and "-7" press and release 7, "+T" and "-T" Tab, "+S" and
    // "-S" Shift (on its own), each where the focus is at that moment; "click" clicks
    // into Second; "away" makes another window active, "back" this one again.
    // Events: each field's OnKeyUp (key, + if it converted), its conversions
    // (the text converted) and its OnExit, F(irst) or S(econd).
    QTest::newRow("digit held over Tab")
        << "+7 +T -7 -T" << "F converts '7' | F exit | S up 7- | S up Tab-";
    QTest::newRow("digit held over Tab, Tab released first")
        << "+7 +T -T -7" << "F converts '7' | F exit | S up Tab- | S up 7-";
    QTest::newRow("two digits held over Tab")
        << "+7 +8 +T -8 -7 -T" << "F converts '78' | F exit | S up 8- | S up 7- | S up Tab-";
    QTest::newRow("digit held over a click") << "+7 click -7" << "F converts '7' | F exit | S up 7-";
    QTest::newRow("digit held over a window switch")
        << "+7 away -7 back +8 -8" << "F converts '7' | F up 8+ | F converts '78'";
    // A key that typed nothing ends unheard: leaving converts nothing.
    QTest::newRow("Shift held over Tab") << "+S +T -T -S" << "F exit | S up Tab- | S up Shift-";
    QTest::newRow("Shift and a digit held over Tab")
        << "+S +7 +T -T -7 -S" << "F converts '7' | F exit | S up Tab- | S up 7- | S up Shift-";
}

// A key that went down in a field converts there, before anything else
// happens to the field, wherever its release lands later.
void TestFieldInput::keysDownConvertBeforeTheFocusLeaves()
{
    QFETCH(QString, steps);
    QFETCH(QString, events);

    TInputWindow window;
    QStringList seen;
    for (TzelEdit *edit : {window.First, window.Second}) {
        const QString name = edit == window.First ? "F" : "S";
        TFieldInput *input = window.Inputs[edit == window.First ? 0 : 1].get();
        input->OnConvert = [&seen, edit, name](std::span<const std::size_t>) {
            seen << QStringLiteral("%1 converts '%2'").arg(name, edit->text());
        };
        edit->OnKeyUp = [&seen, input, name](QObject *, int &Key, TShiftState) {
            const QString key = Key == Qt::Key_Shift ? QStringLiteral("Shift") : QKeySequence(Key).toString();
            const qsizetype entry = seen.size();
            seen << QStringLiteral("%1 up %2").arg(name, key);
            input->KeyUp();
            seen[entry] += seen.size() > entry + 1 ? u'+' : u'-';
        };
        edit->OnExit = [&seen, name](QObject *) { seen << name + " exit"; };
    }
    QVERIFY(window.ShowActive());
    window.First->clear();
    QCoreApplication::sendPostedEvents();
    seen.clear();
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
    QCoreApplication::sendPostedEvents();
    QCOMPARE(seen.join(QStringLiteral(" | ")), events);
}

void TestFieldInput::accessibleEditsConvertAtOnce_data()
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
// interface: an edit of the user's with no key to announce it, converted
// once, right after it.
void TestFieldInput::accessibleEditsConvertAtOnce()
{
    QFETCH(QString, edit);
    QFETCH(QString, after);

    TInputWindow window;
    window.Second->SetText(u"12");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    QCoreApplication::sendPostedEvents();
    window.Conversions.clear();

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
    QCOMPARE(window.Conversions, QStringList());
    QTRY_COMPARE(window.Conversions.size(), 1);
    QCOMPARE(window.Conversions.first(), QStringLiteral("S '%1' typed ").arg(after));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.Conversions.size(), 1);
}

void TestFieldInput::editWithoutItsKeyConvertsAtOnce_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("conversions");

    // First holds 12 with the focus; before: what the keyboard did first,
    // "shift" Shift pressed and still held, "switch" 5 pressed and the
    // window switched away and back while it is held (its release goes to
    // the other window). Then an assistive technology inserts 9 at the front.
    QTest::newRow("Shift held meanwhile") << "shift" << QStringList{"F '912' typed "};
    QTest::newRow("a key held over a window switch")
        << "switch" << QStringList{"F '125' typed 2", "F '9125' typed "};
}

// A key's own edit converts at the key's release; an edit that another
// hand makes while the key is held converts at once.
void TestFieldInput::editWithoutItsKeyConvertsAtOnce()
{
    QFETCH(QString, before);
    QFETCH(QStringList, conversions);

    TInputWindow window;
    window.First->SetText(u"12");
    QVERIFY(window.ShowActive());
    window.First->end(false);
    QCoreApplication::sendPostedEvents();
    window.Conversions.clear();

    QWidget other;
    if (before == "shift") {
        QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
    } else {
        QTest::keyPress(window.windowHandle(), Qt::Key_5);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(window.First);
    QVERIFY(field && field->editableTextInterface());
    field->editableTextInterface()->insertText(0, QStringLiteral("9"));
    QTRY_COMPARE(window.Conversions, conversions);
}

// What a rule writes through the input is no edit of the user's: it converts
// nothing, and the characters typed before it are typed no longer.
void TestFieldInput::writtenTextIsNeitherTypedNorConverted()
{
    TInputWindow window;
    QVERIFY(window.ShowActive());
    window.First->clear();
    QCoreApplication::sendPostedEvents();
    window.Conversions.clear();

    QTest::keyPress(window.windowHandle(), Qt::Key_1);
    window.Inputs[0]->SetText(u"1-");
    window.Inputs[1]->SetText(u"-5");
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.Conversions, QStringList());
    QTest::keyPress(window.windowHandle(), Qt::Key_Minus);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Minus);
    QTest::keyRelease(window.windowHandle(), Qt::Key_1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.Conversions, QStringList({"F '1--' typed 2", "F '1--' typed "}));
}

QTEST_MAIN(TestFieldInput)
#include "tst_fieldinput.moc"
