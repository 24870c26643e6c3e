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
    void controlGeometry_data();
    void controlGeometry();
    void captionsStandCentredOverFields();
    void closingAndDestroyingIsClean();
};

void TestForm1Window::windowSettings()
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

void TestForm1Window::controlGeometry_data()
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

void TestForm1Window::controlGeometry()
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
