#pragma once

// What the window tests share: an application object whose error box records
// what it would show, and a converter window shown and active, so that keys
// sent to its window handle reach the focused field.

#include "Forms.h"
#include "FormatSettings.h"
#include "OffscreenWarnings.h"
#include "Unit1.h"

#include <QApplication>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QTest>
#include <QWindow>

#include <memory>

// (text, caption) of every error box the program would have shown.
using TRecordedErrors = QList<QPair<QString, QString>>;

// The application's error box replaced by a recorder into Errors (again,
// after a test has had the real box shown).
inline void RecordErrorsIn(TRecordedErrors &Errors)
{
    Application->SetErrorBox([&Errors](const QString &Text, const QString &Caption) {
        Errors.append({Text, Caption});
    });
}

// Starts the application object with '.' as the decimal separator, whatever
// the machine's locale, and the error box replaced by a recorder; the
// offscreen platform's warnings about what it cannot do are dropped.
inline void StartRecordingApplication(TRecordedErrors &Errors)
{
    DropOffscreenPlatformWarnings();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    new TApplication;
    Application->Initialize();
    RecordErrorsIn(Errors);
}

inline void StopApplication()
{
    delete Application;
}

// A new converter window, shown and active; empty if it never became active.
[[nodiscard]] inline std::unique_ptr<TForm1> ShowConverterWindow()
{
    auto Form = std::make_unique<TForm1>();
    Form->show();
    Form->activateWindow();
    if (!QTest::qWaitForWindowActive(Form.get()))
        Form.reset();
    return Form;
}

// Waits until Window is the active window itself. QTest::qWaitForWindowActive
// does not tell a dialog from its opener: a window transient for the active
// one counts as active with it.
[[nodiscard]] inline bool WaitUntilActive(const QWidget *Window)
{
    return QTest::qWaitFor([Window] { return QApplication::activeWindow() == Window; });
}

// A key pressed and released on the window, as the keyboard sends it: each
// goes to the widget that has the focus at that moment.
inline void PressKey(QWindow *Window, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QTest::keyPress(Window, Key, Modifiers);
    QTest::keyRelease(Window, Key, Modifiers);
}

// Each character pressed and released on its own, as typed.
inline void TypeKeys(QWindow *Window, const QString &Keys)
{
    for (const QChar c : Keys) {
        QTest::keyPress(Window, c.toLatin1());
        QTest::keyRelease(Window, c.toLatin1());
    }
}
