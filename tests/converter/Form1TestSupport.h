#pragma once

// What the tests of the converter window share, driven like a user: keys go
// to the window's QWindow, so Qt hands each to the widget focused at that
// moment (a Tab's release lands in the field that has just received the
// focus), and buttons and menus are clicked with the mouse.

#include "ConverterWindowTest.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "TextTestSupport.h"
#include "Unit1.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

inline const QColor SkyBlue(166, 202, 240);

// What the field shows as its background, read from its rendering: the left
// end of a right-aligned field holds no text.
inline QColor ShownBackground(QWidget *field)
{
    const QImage image = field->grab().toImage();
    return image.pixelColor(6, image.height() / 2);
}

inline QColor NormalBackground(QWidget *field)
{
    return QApplication::palette(field).color(QPalette::Base);
}

inline QList<QMessageBox *> ShownMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

// A key pressed, or released, where the window system sends it: to the
// window that has the focus at that moment.
inline void SystemKey(bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    if (press)
        QTest::keyPress(window, key, modifiers);
    else
        QTest::keyRelease(window, key, modifiers);
}

inline void SystemClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SystemKey(true, key, modifiers);
    SystemKey(false, key, modifiers);
}

// Right-clicks the field through its window and chooses the action of the
// field's context menu shown as Name ("Paste", "Undo", ...) with a left
// click, as a mouse does.
inline void ChooseFromContextMenu(TzelEdit *field, const QString &name)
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

class TForm1Test : public TConverterWindowTest
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        TConverterWindowTest::initTestCase();
        QCOMPARE(Application->FormatSettings().DecimalSeparator, u'.');
    }
    void cleanup()
    {
        delete FModalWatch;
        TConverterWindowTest::cleanup();
    }

protected:
    QWindow *window() const { return FForm->windowHandle(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        PressKey(window(), key, modifiers);
    }
    void type(const QString &keys) { TypeKeys(window(), keys); }

    // Runs action on the modal window as soon as one shows, then closes it,
    // so that a modal run started by the code under test comes back.
    void whenModalShows(std::function<void(QWidget *)> action)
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

    QPointer<QTimer> FModalWatch;
};
