// What a screen reader finds in the converter window: the window, its panels
// and its controls by name and role; each field describing its partner's
// value; after each live conversion, whichever way the text came, a
// notification saying the partner's new value (and the field's own text when
// a rule or the keystroke filter made it other than typed); and the fields'
// text read as one run, as a screen reader needs it to say a value whole.

#include "AccessibilityTestSupport.h"
#include "QtStrings.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

class TestAccessibility : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void namesAndRoles_data();
    void namesAndRoles();
    void fieldDescribesPartner_data();
    void fieldDescribesPartner();
    void conversionSaysItsResult_data();
    void conversionSaysItsResult();
    void keyThatChangesNothingSaysNothing();
    void bothFieldsDescribedFromTheStart();
    void panelsHoldTheirFieldsInReadingOrder();
    void selectionAnnouncedAgainAfterTheFocus_data();
    void selectionAnnouncedAgainAfterTheFocus();
    void lineEditReadsAsOneRun_data();
    void lineEditReadsAsOneRun();

private:
    // Plays Steps: a character is typed; "Tab", "Shift+Tab", "Backspace", "Left", "End",
    // "Shift" and "Ctrl+Z", "Ctrl+V" are pressed; "commit:TEXT" is an input
    // method's commit and "drop:TEXT" a drop of TEXT onto the focused field.
    void play(const QStringList &Steps);
};

void TestAccessibility::play(const QStringList &Steps)
{
    QWindow *window = FForm->windowHandle();
    for (const QString &step : Steps) {
        if (step == u"Tab")
            PressKey(window, Qt::Key_Tab);
        else if (step == u"Shift+Tab")
            PressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (step == u"Backspace")
            PressKey(window, Qt::Key_Backspace);
        else if (step == u"Left")
            PressKey(window, Qt::Key_Left);
        else if (step == u"End")
            PressKey(window, Qt::Key_End);
        else if (step == u"Shift")
            PressKey(window, Qt::Key_Shift);
        else if (step == u"Ctrl+Z")
            PressKey(window, Qt::Key_Z, Qt::ControlModifier);
        else if (step == u"Ctrl+V")
            PressKey(window, Qt::Key_V, Qt::ControlModifier);
        else if (step.startsWith(u"commit:")) {
            QInputMethodEvent commit;
            commit.setCommitString(step.mid(7));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        } else if (step.startsWith(u"drop:")) {
            QWidget *field = QApplication::focusWidget();
            QMimeData data;
            data.setText(step.mid(5));
            const QPoint at = field->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &drop);
        } else
            TypeKeys(window, step);
        // What a change without a key release posted.
        QCoreApplication::processEvents();
    }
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
    // A frame is a window's role: a screen reader took each panel for the
    // window and reviewed no further than its edge.
    QTest::newRow("Celsius panel, a group") << "Panel1" << QAccessible::Grouping << "Celsius";
    QTest::newRow("Fahrenheit panel, a group") << "Panel2" << QAccessible::Grouping << "Fahrenheit";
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
    QCOMPARE(FForm->Panel1->frameShape(), QFrame::Panel);
}

void TestAccessibility::fieldDescribesPartner_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("description");

    QTest::newRow("Celsius typed") << QStringList{"3", "7"} << "Edit1" << "98.6 Fahrenheit";
    QTest::newRow("Fahrenheit typed") << QStringList{"Tab", "2", "1", "2"} << "Edit2" << "100 Celsius";
    QTest::newRow("minus flips the value described") << QStringList{"5", "-"} << "Edit1" << "23 Fahrenheit";
    // Leaving Edit1 normalises it, and Edit2 tells what it holds now.
    QTest::newRow("leaving the field tells the partner")
        << QStringList{"0", ".", "0", "0", "1", "Tab"} << "Edit2" << "0.001 Celsius";
}

void TestAccessibility::fieldDescribesPartner()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, focused);
    QFETCH(QString, description);

    play(steps);
    QWidget *Field = QApplication::focusWidget();
    QVERIFY(Field);
    QCOMPARE(Field->objectName(), focused);
    QCOMPARE(QAccessible::queryAccessibleInterface(Field)->text(QAccessible::Description), description);
    QVERIFY(FErrors.isEmpty());
}

// Every live conversion says the partner's new value once, by whichever way
// the text came; a rewrite of the field typed in (the minus rule) or a
// character other than the key's (the separator for a comma) is said first.
// Leaving a field says nothing: the screen reader says where the focus went.
void TestAccessibility::conversionSaysItsResult_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("Celsius typed") << QStringList{"3", "7"} << ""
                                   << QStringList{"37.4 Fahrenheit", "98.6 Fahrenheit"};
    QTest::newRow("Fahrenheit typed, Tab says nothing")
        << QStringList{"Tab", "2", "1", "2"} << ""
        << QStringList{"-16.667 Celsius", "-6.1111 Celsius", "100 Celsius"};
    QTest::newRow("minus says the rewritten field first") << QStringList{"5", "-"} << ""
                                                          << QStringList{"41 Fahrenheit", "-5 | 23 Fahrenheit"};
    QTest::newRow("comma says the separator it became") << QStringList{"1", "2", ","} << ""
                                                        << QStringList{"33.8 Fahrenheit", "53.6 Fahrenheit",
                                                                       "12. | 53.6 Fahrenheit"};
    QTest::newRow("same result, said again") << QStringList{"0", ".", "0", "1"} << ""
                                             << QStringList{"32 Fahrenheit", "32 Fahrenheit", "32.018 Fahrenheit"};
    QTest::newRow("Backspace converts the shortened text")
        << QStringList{"1", "0", "0", "Backspace"} << ""
        << QStringList{"33.8 Fahrenheit", "50 Fahrenheit", "212 Fahrenheit", "50 Fahrenheit"};
    QTest::newRow("leaving the field says nothing") << QStringList{"5", "Tab"} << ""
                                                    << QStringList{"41 Fahrenheit"};
    QTest::newRow("paste by its key") << QStringList{"Ctrl+V"} << "100" << QStringList{"212 Fahrenheit"};
    QTest::newRow("Undo by its key") << QStringList{"5", "Ctrl+Z"} << ""
                                     << QStringList{"41 Fahrenheit", "32 Fahrenheit"};
    QTest::newRow("input method's commit, no key release") << QStringList{"commit:37"} << ""
                                                           << QStringList{"98.6 Fahrenheit"};
    QTest::newRow("drop, no key release") << QStringList{"drop:100"} << "" << QStringList{"1832 Fahrenheit"};
    QTest::newRow("minus by the input method") << QStringList{"5", "commit:-"} << ""
                                               << QStringList{"41 Fahrenheit", "-5 | 23 Fahrenheit"};
}

void TestAccessibility::conversionSaysItsResult()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, said);

    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    TAccessibilityListener Listener;
    QVERIFY(Listener.Active());
    play(steps);
    QCOMPARE(Listener.Notices(), said);
    QVERIFY(FErrors.isEmpty());
    // The description no screen reader could read: announced as an object.
    QVERIFY(Listener.Events(QAccessible::DescriptionChanged).isEmpty());
}

// Arrow keys and Shift run the live conversion too, which converts nothing
// and says nothing.
void TestAccessibility::keyThatChangesNothingSaysNothing()
{
    TAccessibilityListener Listener;
    QVERIFY(Listener.Active());
    play({"3", "7"});
    QCOMPARE(Listener.Notices().size(), 2);
    Listener.Clear();
    play({"Left", "Shift", "End"});
    QCOMPARE(Listener.Notices(), QStringList());
    QCOMPARE(QAccessible::queryAccessibleInterface(FForm->Edit1)->text(QAccessible::Description),
             QStringLiteral("98.6 Fahrenheit"));
    QCOMPARE(QAccessible::queryAccessibleInterface(FForm->Edit2)->text(QAccessible::Description),
             QStringLiteral("37 Celsius"));
}

// A field's description never lags behind its partner: both are said from
// the start, and a rule run in one field updates the other's as well.
void TestAccessibility::bothFieldsDescribedFromTheStart()
{
    const auto description = [](QWidget *Field) {
        return QAccessible::queryAccessibleInterface(Field)->text(QAccessible::Description);
    };
    QCOMPARE(description(FForm->Edit1), QStringLiteral("32 Fahrenheit"));
    QCOMPARE(description(FForm->Edit2), QStringLiteral("0 Celsius"));
    play({"Tab", "2", "1", "2"});
    QCOMPARE(description(FForm->Edit1), QStringLiteral("212 Fahrenheit"));
}

// The window holds the two panels and the button; each panel its caption and
// its field, left to right.
void TestAccessibility::panelsHoldTheirFieldsInReadingOrder()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(FForm.get());
    QStringList found;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        QString entry = child->text(QAccessible::Name);
        if (child->role() == QAccessible::Grouping) {
            QStringList inside;
            for (int j = 0; j < child->childCount(); ++j)
                inside << child->child(j)->text(QAccessible::Name);
            entry += QLatin1Char('(') + inside.join(u',') + QLatin1Char(')');
        }
        found << entry;
    }
    QCOMPARE(found.join(u' '), QStringLiteral("Celsius(Celsius,Celsius) Fahrenheit(Fahrenheit,Fahrenheit) About"));
}

// A field that Tab or Shift+Tab lands on selects all of its text before Qt
// announces its focus. Where Qt speaks through its AT-SPI bridge, the
// selection is announced once more after the focus (Orca, hearing it only
// before, said the value for it and again with the field); elsewhere the
// field's events are Qt's own, and nothing follows the focus.
void TestAccessibility::selectionAnnouncedAgainAfterTheFocus_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("field");

    QTest::newRow("Tab into Fahrenheit") << QStringList{"3", "7"} << "Tab" << "Edit2";
    QTest::newRow("Shift+Tab back into Celsius") << QStringList{"3", "7", "Tab"} << "Shift+Tab" << "Edit1";
}

void TestAccessibility::selectionAnnouncedAgainAfterTheFocus()
{
    QFETCH(QStringList, before);
    QFETCH(QString, move);
    QFETCH(QString, field);

    TAccessibilityListener Listener;
    QVERIFY(Listener.Active());
    play(before);
    Listener.Clear();
    play({move});
    QLineEdit *landed = FForm->findChild<QLineEdit *>(field);
    QVERIFY(landed && landed->hasFocus());
    QCOMPARE(landed->selectedText(), landed->text());
    // The field's own events, in order, from its focus on.
    QStringList events;
    for (const TAccessibleEventRecord &event : Listener.Events())
        if (event.Object == landed && (event.Type == QAccessible::Focus || event.Type == QAccessible::TextSelectionChanged))
            events << (event.Type == QAccessible::Focus ? QStringLiteral("focus") : QStringLiteral("selection"));
    const QStringList afterFocus = events.mid(events.lastIndexOf(QStringLiteral("focus")));
#if QT_CONFIG(accessibility_atspi_bridge)
    QCOMPARE(afterFocus, (QStringList{"focus", "selection"}));
#else
    QCOMPARE(afterFocus, QStringList{"focus"});
#endif
}

// Each character's attribute run is the whole text (Qt 6.4's own were empty,
// and a screen reader said the value one character short), and each
// character has its place on the screen, left of the next.
void TestAccessibility::lineEditReadsAsOneRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one digit") << "0";
    QTest::newRow("a fraction") << "98.6";
    QTest::newRow("a long value") << "-1.2346E-5";
}

void TestAccessibility::lineEditReadsAsOneRun()
{
    QFETCH(QString, text);

    FForm->Edit1->SetText(ToUnicodeString(text));
    QAccessibleTextInterface *field = QAccessible::queryAccessibleInterface(FForm->Edit1)->textInterface();
    QVERIFY(field);
    QCOMPARE(field->text(0, field->characterCount()), text);
    int previous = -1;
    for (int offset = 0; offset < text.size(); ++offset) {
        int start = -1;
        int end = -1;
        field->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, int(text.size()));
        const QRect place = field->characterRect(offset);
        QVERIFY2(!place.isEmpty() && place.left() > previous, qPrintable(QString::number(offset)));
        previous = place.left();
        QCOMPARE(field->offsetAtPoint(QPoint(place.left() + 1, place.center().y())), offset);
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
