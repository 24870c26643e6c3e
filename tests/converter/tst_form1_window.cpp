// The converter window as it opens: its settings and frame, where its
// controls stand, and a close and a destruction that run no rule of a window
// going away.

#include "Form1TestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

class TestForm1Window : public TForm1Test
{
    Q_OBJECT

private slots:
    void windowSettings();
    void controlsFitTheWindow();
    void captionsStandCentredOverFields();
    void closingAndDestroyingIsClean();
};

void TestForm1Window::windowSettings()
{
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Calorimo"));
    // One size, which neither the user nor a window manager can change.
    QCOMPARE(FForm->minimumSize(), FForm->size());
    QCOMPARE(FForm->maximumSize(), FForm->size());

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
}

// A layout that drifts from the window's size shows here: the two panels
// side by side inside the window with even margins, each field inside its
// panel and centred in it, the button centred under the panels, nothing over
// anything else.
void TestForm1Window::controlsFitTheWindow()
{
    const QRect window = FForm->rect();
    const QRect panel1 = FForm->Panel1->geometry(), panel2 = FForm->Panel2->geometry();
    const QRect button = FForm->Button1->geometry();
    for (const QWidget *control : {static_cast<QWidget *>(FForm->Panel1),
                                   static_cast<QWidget *>(FForm->Panel2),
                                   static_cast<QWidget *>(FForm->Button1)}) {
        QCOMPARE(control->parentWidget(), FForm.get());
        QVERIFY2(window.contains(control->geometry()), qPrintable(control->objectName()));
    }
    QVERIFY(!panel1.intersects(panel2) && !panel1.intersects(button) && !panel2.intersects(button));
    QCOMPARE(panel1.size(), panel2.size());
    QCOMPARE(panel1.top(), panel2.top());
    QVERIFY(panel1.right() < panel2.left());
    const int left = panel1.left(), right = window.right() - panel2.right();
    QVERIFY2(left > 0 && qAbs(right - left) <= 1 && panel1.top() == left,
             qPrintable(QStringLiteral("margins %1 %2 %3").arg(left).arg(panel1.top()).arg(right)));
    QVERIFY(button.top() > panel1.bottom() && button.bottom() < window.bottom());
    const int buttonOffCentre = 2 * button.x() + button.width() - (panel1.left() + panel2.right() + 1);
    QVERIFY2(qAbs(buttonOffCentre) <= 1, qPrintable(QString::number(buttonOffCentre)));

    const QList<QPair<QFrame *, TzelEdit *>> fields{{FForm->Panel1, FForm->Edit1},
                                                    {FForm->Panel2, FForm->Edit2}};
    for (const auto &[panel, field] : fields) {
        QCOMPARE(field->parentWidget(), panel);
        QVERIFY2(panel->rect().contains(field->geometry()), qPrintable(field->objectName()));
        const int offCentre = 2 * field->x() + field->width() - panel->width();
        QVERIFY2(qAbs(offCentre) <= 1, qPrintable(field->objectName()));
    }
}

// Whatever face stands in for Tahoma, each caption is as wide as its text and
// centred over its field.
void TestForm1Window::captionsStandCentredOverFields()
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

// Closing hides the window with the focus in a field; destroying it then must
// not run a rule of the window that is going away.
void TestForm1Window::closingAndDestroyingIsClean()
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

QTEST_MAIN(TestForm1Window)
#include "tst_form1_window.moc"
