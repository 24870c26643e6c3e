#pragma once

// The application object: start-up, the main window, the message loop and the
// error box that every exception escaping an event handler ends up in.

#include "Classes.h"
#include "FormatSettings.h"
#include "Keyboard.h"
#include "SysUtils.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;

class TApplication : public QObject
{
    Q_OBJECT

public:
    // A box that the user closes as soon as it opens: it is handed the plain
    // text and the caption of every failure, at once. Tests record with it.
    using TErrorBox = std::function<void(const QString &Text, const QString &Caption)>;
    // Where the format settings are read: by default the system's (Windows:
    // the user's default locale; elsewhere Qt's default locale). Tests
    // answer and count the reads with one of their own.
    using TFormatSettingsSource = std::function<TFormatSettings()>;

    // Needs a running QApplication; becomes the global `Application` and
    // watches the application's events from now on.
    TApplication();
    ~TApplication() override;

    // Reads the format settings from the user's locale and starts listening
    // for changes of the regional settings.
    void Initialize();

    // Creates a window of class T with no parent and stores it in Reference;
    // the first window so created is the main window.
    template<class T>
    void CreateForm(T *&Reference)
    {
        Reference = new T(nullptr);
        RegisterForm(Reference);
    }

    // Shows the main window and runs the message loop until it is closed;
    // then destroys the forms created with CreateForm.
    int Run();

    // Ends the message loop (the main window's close does this).
    void Terminate();

    QWidget *MainForm() const { return FMainForm; }

    // The program file's name by the title rule: cut at its first dot, every
    // letter after the first in lower case ("CALORIMO.EXE" -> "Calorimo").
    QString Title() const;

    // The default handling of an exception that escaped an event handler:
    // shows it with ShowException. Never throws.
    void HandleException(std::exception_ptr E) noexcept;
    // The error box with ErrorBoxText of the message and the title as caption.
    //
    // There is one error box at a time. The box is a modal message box (stop
    // icon, one OK button, plain text) over the window that was active when
    // the failure came, opened as soon
    // as the current event has been handled, never inside a paint or a focus
    // change. From this call until the box closes no other window takes
    // input; keys that arrive before the box is up are handed to it when it
    // opens (the box's session, Dialogs.h). A failure that comes meanwhile is
    // not shown: the user sees the first one, and a failure that repeats
    // shows again once the box is closed. When it closes, the window it was
    // shown over is activated again.
    void ShowException(const Exception &E);

    // Replaces the error box with Box, which is then handed every failure at
    // once; an empty Box brings back the application's own.
    void SetErrorBox(TErrorBox Box);

    // Replaces the source of the format settings with Source, which is read
    // at once and at every re-read; an empty Source brings back the system's.
    void SetFormatSettingsSource(TFormatSettingsSource Source);

    // Re-reads the format settings. On Windows from the user's default locale
    // through the system (on the settings-change messages and on Qt's locale
    // change alike, so that neither can bring back an older separator);
    // elsewhere from Qt's default locale, which is the system's unless the
    // program sets another. Fields keep their text.
    void UpdateFormatSettings();

    // The program's one format settings record. Its address stays the same
    // for the application object's life, so whoever is handed it sees every
    // re-read.
    const TFormatSettings &FormatSettings() const { return FFormatSettings; }

    // The program's one keyboard: what every key is doing, for the windows
    // and controls that are handed it (Keyboard.h).
    TKeyboard &Keyboard() { return *FKeyboard; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // One failure's box, from the failure's hand-over until the box closes.
    struct TErrorReport;

    void ShowReportedBox();
    void EndReport(const QWidget *Box);
    void ReadFormatSettings();
    // Not AddForm: <windows.h> makes that name a macro (AddFormA/AddFormW).
    void RegisterForm(QWidget *Form);
    void DestroyForms();

    QPointer<QWidget> FMainForm;
    QList<QPointer<QWidget>> FForms;
    TErrorBox FErrorBox;
    std::unique_ptr<TErrorReport> FReport;
    TFormatSettings FFormatSettings;
    std::unique_ptr<TKeyboard> FKeyboard;
    TFormatSettingsSource FFormatSettingsSource;
    // Windows announces regional-settings changes only as window messages
    // (windowing/WindowsSettingsChange.h).
    std::unique_ptr<QAbstractNativeEventFilter> FSettingsWatcher;
};

extern TApplication *Application;

// Runs an event handler's body at the boundary to Qt: an exception that
// escapes it ends the handler and goes to Application->HandleException, so
// that no exception ever unwinds through Qt code. This is the one way from an
// event to the error box: whatever may raise in a key, focus, click, paint or
// timer handler runs inside it, and nothing on the way catches to report.
template<class F>
void GuardedEvent(F &&Handler) noexcept
{
    try {
        Handler();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
    }
}
