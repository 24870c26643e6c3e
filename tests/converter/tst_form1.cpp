// Tests of the converter window, driven like a user: keys go to the window's
// QWindow, so Qt hands each to the widget focused at that moment (a Tab's
// release lands in the field that has just received the focus), and the
// About button is clicked with the mouse.

#include "FormatSettings.h"
#include "Forms.h"
#include "TextTestSupport.h"
#include "Unit1.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocale>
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

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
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

    void germanSeparator();

    void closingAndDestroyingIsClean();

private:
    QWindow *window() const { return FForm->windowHandle(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &keys);
    void whenModalShows(std::function<void(QWidget *)> action);

    std::unique_ptr<TForm1> FForm;
    QList<QPair<QString, QString>> FErrors;
    QPointer<QTimer> FModalWatch;
};

void TestForm1::initTestCase()
{
    StartRecordingApplication(FErrors);
    QCOMPARE(Application->FormatSettings().DecimalSeparator, u'.');
}

void TestForm1::cleanupTestCase()
{
    StopApplication();
}

void TestForm1::init()
{
    FErrors.clear();
    FForm = ShowConverterWindow();
    QVERIFY(FForm);
}

void TestForm1::cleanup()
{
    delete FModalWatch;
    FForm.reset();
}

void TestForm1::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyPress(window(), key, modifiers);
    QTest::keyRelease(window(), key, modifiers);
}

// Each character pressed and released on its own, as typed.
void TestForm1::type(const QString &keys)
{
    for (const QChar c : keys) {
        QTest::keyPress(window(), c.toLatin1());
        QTest::keyRelease(window(), c.toLatin1());
    }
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
        QCOMPARE(edit->maxLength(), 10);
        QCOMPARE(edit->Alignment(), int(taRightJustify));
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
        QVERIFY(!modal->parentWidget());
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

// Pasting (the context menu's paste) bypasses the keystroke filter; the next
// key release reports the text and changes nothing.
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
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
