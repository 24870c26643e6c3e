// Tests of the converter window, driven like a user: keys go to the window's
// QWindow, so Qt hands each to the widget focused at that moment (a Tab's
// release lands in the field that has just received the focus), and the
// About button is clicked with the mouse.

#include "FormatSettings.h"
#include "Forms.h"
#include "TextTestSupport.h"
#include "Unit1.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QColor SkyBlue(166, 202, 240);

// What the field shows as its background, read from its rendering: the left
// end of a right-aligned field holds no text.
QColor ShownBackground(QWidget *field)
{
    const QImage image = field->grab().toImage();
    return image.pixelColor(6, image.height() / 2);
}

QColor NormalBackground(QWidget *field)
{
    return QApplication::palette(field).color(QPalette::Base);
}

} // namespace

class TestForm1 : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowSettings();
    void controlGeometry_data();
    void controlGeometry();
    void captionsStandCentredOverFields();

    void startsWithCelsiusFocusedAndSelected();
    void tabOrderRunsRoundBothWays();
    void enterAndEscapeDoNothing();
    void focusColourFollowsTheFocus();

    void typedConversion_data();
    void typedConversion();
    void tabReleaseInPartnerRewritesNothing();

    void aboutNormalisesTheFieldItTookFocusFrom_data();
    void aboutNormalisesTheFieldItTookFocusFrom();

    void pastedTextReportedOnKeyRelease_data();
    void pastedTextReportedOnKeyRelease();

    void releaseWithoutPressRunsNoRule();
    void errorBoxClosedByKeyStaysClosed_data();
    void errorBoxClosedByKeyStaysClosed();

    void editsWithoutKeysConvertAtOnce_data();
    void editsWithoutKeysConvertAtOnce();
    void typedKeysConvertAtTheirRelease();
    void middleClickPasteConverts();
    void pasteBeyondTheLimitIsRefusedWhole_data();
    void pasteBeyondTheLimitIsRefusedWhole();

    void digitHeldWhileTheFocusLeavesConvertsOnce_data();
    void digitHeldWhileTheFocusLeavesConvertsOnce();
    void heldMinusIsOneKeystroke_data();
    void heldMinusIsOneKeystroke();
    void heldKeyClicksAButtonOnce_data();
    void heldKeyClicksAButtonOnce();
    void keyWhoseReleaseWasLostClicksAgain();
    void minusTypedAfterAnExponentMarkFlipsTheSign();
    void exponentSignThatNoMinusKeyTypedStays_data();
    void exponentSignThatNoMinusKeyTypedStays();
    void typingAfterRedoStaysInTheText();
    void unreadablePartnerIsRepairedByTyping();
    void accessibleEditsConvertAtOnce_data();
    void accessibleEditsConvertAtOnce();

    void germanSeparator();

    void closingAndDestroyingIsClean();

private:
    QWindow *window() const { return FForm->windowHandle(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &keys);
    void whenModalShows(std::function<void(QWidget *)> action);

    QPointer<QTimer> FModalWatch;
};

void TestForm1::initTestCase()
{
    TConverterWindowTest::initTestCase();
    QCOMPARE(Application->FormatSettings().DecimalSeparator, u'.');
}

void TestForm1::cleanup()
{
    delete FModalWatch;
    TConverterWindowTest::cleanup();
}

void TestForm1::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    PressKey(window(), key, modifiers);
}

void TestForm1::type(const QString &keys)
{
    TypeKeys(window(), keys);
}

// Runs action on the modal window as soon as one shows, then closes it, so
// that a modal run started by the code under test comes back.
void TestForm1::whenModalShows(std::function<void(QWidget *)> action)
{
    FModalWatch = new QTimer(this);
    FModalWatch->setInterval(10);
    connect(FModalWatch, &QTimer::timeout, this, [this, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        FModalWatch->stop();
        FModalWatch->deleteLater();
        action(modal);
        modal->close();
    });
    FModalWatch->start();
}

void TestForm1::windowSettings()
{
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Calorimo"));
    QCOMPARE(FForm->size(), QSize(345, 129));
    QCOMPARE(FForm->minimumSize(), QSize(345, 129));
    QCOMPARE(FForm->maximumSize(), QSize(345, 129));

    const Qt::WindowFlags flags = FForm->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // Centred as a whole; the frame's thickness may shift the client area.
    const QPoint offCentre = FForm->geometry().center()
                             - FForm->screen()->availableGeometry().center();
    const QMargins frame = FForm->windowHandle()->frameMargins();
    const int frameThickness = std::max({frame.left(), frame.top(), frame.right(), frame.bottom()});
    QVERIFY2(qAbs(offCentre.x()) <= frameThickness + 1 && qAbs(offCentre.y()) <= frameThickness + 1,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offCentre.x()).arg(offCentre.y())));

    QCOMPARE(FForm->Label1->text(), QStringLiteral("Celsius"));
    QCOMPARE(FForm->Label2->text(), QStringLiteral("Fahrenheit"));
    QCOMPARE(FForm->Button1->text(), QStringLiteral("* About *"));
    QCOMPARE(FForm->Edit1->accessibleName(), QStringLiteral("Celsius"));
    QCOMPARE(FForm->Edit2->accessibleName(), QStringLiteral("Fahrenheit"));
    QCOMPARE(QAccessible::queryAccessibleInterface(FForm->Edit2)->text(QAccessible::Name),
             QStringLiteral("Fahrenheit"));

    for (TzelEdit *edit : {FForm->Edit1, FForm->Edit2}) {
        QCOMPARE(edit->MaxLength(), 10);
        QCOMPARE(edit->Alignment(), TzelEdit::taRightJustify);
        QCOMPARE(edit->ColorOnEnter(), clSkyBlue);
        QVERIFY(!edit->TabOnEnter());
        QCOMPARE(edit->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(edit->font().pixelSize(), 16);
    }
    QCOMPARE(FForm->Label1->font().pixelSize(), 16);
    QCOMPARE(FForm->Label2->font().pixelSize(), 16);
    QCOMPARE(FForm->Button1->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(FForm->Button1->font().pixelSize(), 11);

    for (QFrame *panel : {FForm->Panel1, FForm->Panel2}) {
        QCOMPARE(panel->frameShape(), QFrame::Panel);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel->lineWidth(), 1);
    }
}

void TestForm1::controlGeometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Panel1") << "Panel1" << "Form1" << QRect(8, 8, 161, 81);
    QTest::newRow("Edit1") << "Edit1" << "Panel1" << QRect(20, 34, 121, 27);
    QTest::newRow("Panel2") << "Panel2" << "Form1" << QRect(175, 8, 161, 81);
    QTest::newRow("Edit2") << "Edit2" << "Panel2" << QRect(20, 34, 121, 27);
    QTest::newRow("Button1") << "Button1" << "Form1" << QRect(132, 95, 81, 26);
}

void TestForm1::controlGeometry()
{
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    const auto *widget = FForm->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
}

// Whatever face stands in for Tahoma, each caption is as wide as its text and
// centred over its field.
void TestForm1::captionsStandCentredOverFields()
{
    const QList<QPair<QLabel *, TzelEdit *>> pairs{{FForm->Label1, FForm->Edit1},
                                                   {FForm->Label2, FForm->Edit2}};
    for (const auto &[label, field] : pairs) {
        QCOMPARE(label->parentWidget(), field->parentWidget());
        QCOMPARE(label->width(), label->sizeHint().width());
        QCOMPARE(label->y(), 9);
        QVERIFY(label->geometry().bottom() < field->y());
        const int offCentre = 2 * label->x() + label->width() - (2 * field->x() + field->width());
        QVERIFY2(qAbs(offCentre) <= 1, qPrintable(label->text()));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
}

void TestForm1::startsWithCelsiusFocusedAndSelected()
{
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    QCOMPARE(FForm->Edit1->selectedText(), QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QCOMPARE(ShownBackground(FForm->Edit1), SkyBlue);
    QCOMPARE(ShownBackground(FForm->Edit2), NormalBackground(FForm->Edit2));

    // The selected "0" is replaced, and the release converts.
    type(QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QVERIFY(FErrors.isEmpty());
}

void TestForm1::tabOrderRunsRoundBothWays()
{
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
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("0"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("32"));
    QVERIFY(FErrors.isEmpty());
}

void TestForm1::enterAndEscapeDoNothing()
{
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));

    press(Qt::Key_Tab);
    type(QStringLiteral("50"));
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit2);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("50"));
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("10"));
    QVERIFY(FForm->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(FErrors.isEmpty());
}

void TestForm1::focusColourFollowsTheFocus()
{
    TzelEdit *edit1 = FForm->Edit1;
    TzelEdit *edit2 = FForm->Edit2;

    press(Qt::Key_Tab);
    QCOMPARE(ShownBackground(edit1), NormalBackground(edit1));
    QCOMPARE(ShownBackground(edit2), SkyBlue);

    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->Button1);
    QCOMPARE(ShownBackground(edit1), NormalBackground(edit1));
    QCOMPARE(ShownBackground(edit2), NormalBackground(edit2));

    press(Qt::Key_Tab);
    QCOMPARE(ShownBackground(edit1), SkyBlue);
    QCOMPARE(ShownBackground(edit2), NormalBackground(edit2));
}

void TestForm1::typedConversion_data()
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
void TestForm1::typedConversion()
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

// Leaving a field normalises it; the Tab's release then lands in the partner,
// whose text is still what the conversion wrote, so nothing is written back.
void TestForm1::tabReleaseInPartnerRewritesNothing()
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

void TestForm1::aboutNormalisesTheFieldItTookFocusFrom_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("normalised");

    QTest::newRow("lone minus") << "-" << "32" << "0";
    QTest::newRow("trailing separator") << "5." << "41" << "5";
    QTest::newRow("leading zeros") << "007" << "44.6" << "7";
    QTest::newRow("more than five digits") << "37.77777" << "100" << "37.778";
}

// The click moves the focus to the button, so the field's exit normalisation
// runs before the About window shows; the partner keeps the last conversion.
void TestForm1::aboutNormalisesTheFieldItTookFocusFrom()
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
    QVERIFY2(!about, "the About window outlived its showing");
    QCOMPARE(Q(FForm->Edit1->Text()), normalised);
    QCOMPARE(Q(FForm->Edit2->Text()), partner);
    QVERIFY(FErrors.isEmpty());
}

void TestForm1::pastedTextReportedOnKeyRelease_data()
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
void TestForm1::pastedTextReportedOnKeyRelease()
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

namespace {

QList<QMessageBox *> ShownMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

// A key pressed, or released, where the window system sends it: to the
// window that has the focus at that moment.
void SystemKey(bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    if (press)
        QTest::keyPress(window, key, modifiers);
    else
        QTest::keyRelease(window, key, modifiers);
}

void SystemClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SystemKey(true, key, modifiers);
    SystemKey(false, key, modifiers);
}

} // namespace

// The release of a key pressed elsewhere (the Enter that closed a dialog, a
// key let go after switching back from another application) is no keystroke
// in the field, even where its text has not been converted yet.
void TestForm1::releaseWithoutPressRunsNoRule()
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

void TestForm1::errorBoxClosedByKeyStaysClosed_data()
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
void TestForm1::errorBoxClosedByKeyStaysClosed()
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

namespace {

// Right-clicks the field through its window and chooses the action of the
// field's context menu shown as Name ("Paste", "Undo", ...) with a left
// click, as a mouse does.
void ChooseFromContextMenu(TzelEdit *field, const QString &name)
{
    QWidget *window = field->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      field->mapTo(window, field->rect().center()));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *action = nullptr;
    for (QAction *candidate : menu->actions())
        if (candidate->text().remove(u'&').section(u'\t', 0, 0) == name)
            action = candidate;
    QVERIFY2(action && action->isEnabled(), qPrintable(name));
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                      menu->actionGeometry(action).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

} // namespace

void TestForm1::editsWithoutKeysConvertAtOnce_data()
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
void TestForm1::editsWithoutKeysConvertAtOnce()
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

// The primary selection pasted with the middle button. The click that brings
// the focus selects all, so the paste replaces the field's text; in the
// focused field it goes where the pointer is.
void TestForm1::middleClickPasteConverts()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection (the X11 path is tried on a real display)");
    clipboard->setText(QStringLiteral("-40"), QClipboard::Selection);
    const QPoint at = FForm->Edit2->mapTo(FForm.get(), FForm->Edit2->rect().center());
    QTest::mouseClick(window(), Qt::MiddleButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit2);
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("-40"));
    QTRY_COMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-40"));

    clipboard->setText(QStringLiteral("1"), QClipboard::Selection);
    QTest::mouseClick(window(), Qt::MiddleButton, {},
                      FForm->Edit2->mapTo(FForm.get(), QPoint(FForm->Edit2->width() - 3, 10)));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("-401"));
    QTRY_COMPARE(Q(FForm->Edit1->Text()), QStringLiteral("-240.56"));
    QVERIFY(FErrors.isEmpty());
}

// A typed key converts when it is released, once; a key's paste likewise.
void TestForm1::typedKeysConvertAtTheirRelease()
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

void TestForm1::pasteBeyondTheLimitIsRefusedWhole_data()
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
void TestForm1::pasteBeyondTheLimitIsRefusedWhole()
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

void TestForm1::digitHeldWhileTheFocusLeavesConvertsOnce_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("celsius");
    QTest::addColumn<QString>("fahrenheit");
    QTest::addColumn<QStringList>("errors");

    // Celsius holds pasted (reported already), or its start text, all
    // selected. Steps: "+3" and "-3" press and release 3, "+T" and "-T" Tab,
    // each where the focus is at that moment; "click" clicks into
    // Fahrenheit, "about" clicks the About button (the fields are read while
    // the About window shows, then it is closed); "away" makes another window
    // active, "back" the converter again.
    const QStringList none;
    QTest::newRow("3 held over Tab") << "" << "+3 +T -3 -T" << "3" << "37.4" << none;
    QTest::newRow("3 held over Tab, Tab released first") << "" << "+3 +T -T -3" << "3" << "37.4" << none;
    QTest::newRow("3 held over a click into Fahrenheit") << "" << "+3 click -3" << "3" << "37.4" << none;
    QTest::newRow("3 held over a click on About") << "" << "+3 about -3" << "3 | 3" << "37.4 | 37.4" << none;
    QTest::newRow("3 held while the window loses activation")
        << "" << "+3 away -3 back" << "3" << "37.4" << none;
    QTest::newRow("3 held over a window switch and released back home")
        << "" << "+3 away back -3" << "3" << "37.4" << none;
    // Converted once: the key's change is reported once, the exit once.
    const QString notANumber = QStringLiteral("'abc3' is not a valid floating point value.");
    QTest::newRow("3 typed after abc, held over Tab")
        << "abc" << "+E +3 +T -3 -T -E" << "abc3" << "32" << QStringList{notANumber, notANumber};
}

// Regression: the release of a digit held while the focus left landed
// elsewhere, and the text it typed was never converted (3 beside 32), or
// About opened over two fields that disagreed.
void TestForm1::digitHeldWhileTheFocusLeavesConvertsOnce()
{
    QFETCH(QString, pasted);
    QFETCH(QString, steps);
    QFETCH(QString, celsius);
    QFETCH(QString, fahrenheit);
    QFETCH(QStringList, errors);

    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(FErrors.size(), 1);
        FErrors.clear();
    }
    QStringList celsiusSeen;
    QStringList fahrenheitSeen;
    QWidget other;
    const auto key = [](QChar which) {
        return which == u'T' ? Qt::Key_Tab : which == u'E' ? Qt::Key_End : Qt::Key(which.unicode());
    };
    for (const QString &step : steps.split(u' ')) {
        if (step == "click") {
            QTest::mouseClick(window(), Qt::LeftButton, {},
                              FForm->Edit2->mapTo(FForm.get(), FForm->Edit2->rect().center()));
        } else if (step == "about") {
            whenModalShows([&](QWidget *) {
                celsiusSeen << Q(FForm->Edit1->Text());
                fahrenheitSeen << Q(FForm->Edit2->Text());
            });
            QTest::mouseClick(FForm->Button1, Qt::LeftButton);
            QCOMPARE(celsiusSeen.size(), 1);
        } else if (step == "away") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (step == "back") {
            FForm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        } else {
            // A window closing hands the activation on a moment later.
            QTRY_VERIFY(QGuiApplication::focusWindow());
            QWindow *focus = QGuiApplication::focusWindow();
            if (step.startsWith(u'+'))
                QTest::keyPress(focus, key(step[1]));
            else
                QTest::keyRelease(focus, key(step[1]));
        }
    }
    QCoreApplication::sendPostedEvents();
    celsiusSeen << Q(FForm->Edit1->Text());
    fahrenheitSeen << Q(FForm->Edit2->Text());
    QCOMPARE(celsiusSeen.join(QStringLiteral(" | ")), celsius);
    QCOMPARE(fahrenheitSeen.join(QStringLiteral(" | ")), fahrenheit);
    QStringList texts;
    for (const auto &error : std::as_const(FErrors))
        texts << error.first;
    QCOMPARE(texts, errors);
}

void TestForm1::heldMinusIsOneKeystroke_data()
{
    QTest::addColumn<bool>("flagged");
    QTest::newRow("repeats flagged as such") << true;
    QTest::newRow("repeats as plain presses") << false;
}

// The minus key held after 5 fills the field to its limit; the one release
// runs the minus rule once, which leaves 5-------- and reports it once.
void TestForm1::heldMinusIsOneKeystroke()
{
    QFETCH(bool, flagged);

    type(QStringLiteral("5"));
    const QString minus = QStringLiteral("-");
    qt_handleKeyEvent(window(), QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, minus);
    for (int i = 0; i < 15; ++i)
        qt_handleKeyEvent(window(), QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, minus, flagged);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5---------"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QVERIFY(FErrors.isEmpty());

    QTest::keyRelease(window(), Qt::Key_Minus);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5--------"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(FErrors.first().first, QStringLiteral("'5--------' is not a valid floating point value."));
}

void TestForm1::heldKeyClicksAButtonOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("inAbout");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<bool>("noFocusYet");

    // The key is held on the About button (whose press or release opens the
    // About window, where the repeats go on), or on the About window's OK
    // (whose press closes it, the repeats going on on the About button). The
    // platform flags the repeats (on X11 through detectable auto-repeat).
    QTest::newRow("Enter on About, flagged repeats") << Qt::Key_Return << false << true << false;
    QTest::newRow("Space on About, flagged repeats") << Qt::Key_Space << false << true << false;
    QTest::newRow("Enter on OK, flagged repeats") << Qt::Key_Return << true << true << false;
    // The repeats reach the About window before anything in it has the focus.
    QTest::newRow("Enter on About, repeats before OK has the focus")
        << Qt::Key_Return << false << true << true;
}

// Regression: Enter held on the About button opened, closed and reopened the
// About window several times; held in the About window, it closed it and
// opened it again.
void TestForm1::heldKeyClicksAButtonOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, inAbout);
    QFETCH(bool, flagged);
    QFETCH(bool, noFocusYet);

    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const auto repeat = [&](QWindow *on) {
        for (int i = 0; i < 3; ++i)
            qt_handleKeyEvent(on, QEvent::KeyPress, key, Qt::NoModifier, text, flagged);
        QCoreApplication::sendPostedEvents();
    };
    FForm->Button1->setFocus(Qt::TabFocusReason);
    int opened = 0;
    bool stillShown = false;
    whenModalShows([&](QWidget *about) {
        ++opened;
        if (inAbout) {
            QVERIFY(WaitUntilActive(about));
            QTest::keyPress(about->windowHandle(), key);
            QVERIFY(!about->isVisible());
        } else {
            // Keys reach the About window once it is the active one.
            QVERIFY(WaitUntilActive(about));
            if (noFocusYet && about->focusWidget())
                about->focusWidget()->clearFocus();
            repeat(about->windowHandle());
            stillShown = about->isVisible();
        }
    });
    if (inAbout)
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    else
        QTest::keyPress(window(), key);
    repeat(window());
    QTest::keyRelease(window(), key);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(opened, 1);
    QCOMPARE(stillShown, !inAbout);
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(QApplication::focusWidget(), FForm->Button1);
}

// Regression: the Enter that closed the About window is released on a window
// that is gone, so the application never hears that release; the next Enter,
// however soon, is a new press and opens the About window again.
void TestForm1::keyWhoseReleaseWasLostClicksAgain()
{
    FForm->Button1->setFocus(Qt::TabFocusReason);
    int opened = 0;
    const auto enterAt = [this](quint64 timestamp) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        press.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window(), &press);
    };
    whenModalShows([&](QWidget *) { ++opened; });
    enterAt(10000);
    QCOMPARE(opened, 1);
    whenModalShows([&](QWidget *) { ++opened; });
    enterAt(10050);
    QCOMPARE(opened, 2);
    QTest::keyRelease(window(), Qt::Key_Return);
}

// Regression: the minus key typed between the E and the exponent of the
// short form 1.2346E05 was taken for the exponent's own sign: 1.2346E-05,
// a value ten billion times smaller, without a word.
void TestForm1::minusTypedAfterAnExponentMarkFlipsTheSign()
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

void TestForm1::exponentSignThatNoMinusKeyTypedStays_data()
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
void TestForm1::exponentSignThatNoMinusKeyTypedStays()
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
void TestForm1::typingAfterRedoStaysInTheText()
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

// Regression: with abc pasted into Fahrenheit, typing in Celsius the text it
// already had converted nothing, and Fahrenheit kept abc.
void TestForm1::unreadablePartnerIsRepairedByTyping()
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

void TestForm1::accessibleEditsConvertAtOnce_data()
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
void TestForm1::accessibleEditsConvertAtOnce()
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

// Both ',' and '.' give the locale's separator once the application has
// re-read it on a locale change.
void TestForm1::germanSeparator()
{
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

// Closing hides the window with the focus in a field; destroying it then must
// not run a rule of the window that is going away.
void TestForm1::closingAndDestroyingIsClean()
{
    type(QStringLiteral("-"));
    QVERIFY(FForm->close());
    QCoreApplication::processEvents();
    FForm.reset();
    QCoreApplication::processEvents();
    QVERIFY(FErrors.isEmpty());

    // Destroyed with a key down and abc in the field: the field releases the
    // key as the focus leaves it, after the window's own part is gone.
    FForm = ShowConverterWindow();
    QVERIFY(FForm);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    press(Qt::Key_V, Qt::ControlModifier);
    FErrors.clear();
    QTest::keyPress(window(), Qt::Key_5);
    FForm.reset();
    QCoreApplication::processEvents();
    QVERIFY(FErrors.isEmpty());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
