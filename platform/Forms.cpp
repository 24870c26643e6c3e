#include "Forms.h"
#include "QtStrings.h"

#include "Dialogs.h"
#include "ScreenDensity.h"
#include "windowing/Windowing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

#include <QAbstractNativeEventFilter>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

TApplication *Application = nullptr;

namespace {

// The innermost non-empty message of an exception and the ones it wraps.
UnicodeString InnermostMessage(const std::exception &e, UnicodeString message)
{
    try {
        std::rethrow_if_nested(e);
    } catch (const Exception &inner) {
        return InnermostMessage(inner, inner.Message().empty() ? message : inner.Message());
    } catch (const std::exception &inner) {
        const UnicodeString text = Utf8ToUtf16(inner.what());
        return InnermostMessage(inner, text.empty() ? message : text);
    } catch (...) {
    }
    return message;
}

// The stop icon for a screen's density: the 32-pixel picture on an ordinary
// screen; on a denser one the 64-pixel rendering, which Qt scales to what the
// density asks for. The style's own comes at 32 pixels only, which a dense
// screen blows up; so did a QIcon holding both pictures at one and a half
// times the density, where Qt 6.4 picks the small one.
QPixmap StopPicture(qreal DevicePixelRatio)
{
    const bool large = DevicePixelRatio > 1;
    QIcon icon;
    const QString file = large ? QStringLiteral(":/platform/stop@2x.png") : QStringLiteral(":/platform/stop.png");
    if (QFile::exists(file))
        icon.addFile(file);
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(32, 32), large ? DevicePixelRatio : 1);
}

// The error box. Its stop icon is drawn for the density of the screen it is
// on, again whenever it moves to another.
class TErrorBoxWindow final : public QMessageBox
{
public:
    TErrorBoxWindow(const QString &Caption, QWidget *Owner, TDialogSession &Session)
        : QMessageBox(QMessageBox::Critical, Caption, QString(), QMessageBox::Ok, Owner)
        , FSession(&Session)
    {
        UseWindowWorkarounds(this);
        ShowStopIcon();
    }

    // What ends the box typed at it: Enter at its OK, and Escape, which
    // clicks its one button (QMessageBox's escape button).
    static TAnswerKeys AnswerKeys() { return {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}; }

    // Tells the session first, while the box still has the keyboard, when
    // it is closed (its frame's close, a close of its window); its buttons'
    // clicks end it without done(), and the session hears those itself.
    void done(int Result) override
    {
        if (FSession)
            FSession->Ending();
        QMessageBox::done(Result);
    }

protected:
    // Sounds as it opens; a show of the window system's (back from
    // minimised) is no new box.
    void showEvent(QShowEvent *Event) override
    {
        if (!Event->spontaneous())
            SoundErrorBox();
        QMessageBox::showEvent(Event);
    }

    bool event(QEvent *Event) override
    {
        const bool handled = QMessageBox::event(Event);
        if (IsDensityChange(Event))
            ShowStopIcon();
        return handled;
    }

private:
    // Into the box's own icon label, so that the box stays a Critical one
    // (its sound, what a screen reader announces); setIconPixmap would make
    // it a box without an icon kind.
    // Private Qt name: "qt_msgboxex_icon_label" is the object name that
    // QMessageBox (qmessagebox.cpp, Qt 6.4) gives its icon label, which no
    // documented call reaches. Where a Qt version names it otherwise, the
    // label is not found and the style's own icon stays (blown up on a dense
    // screen); tst_application's defaultBoxShowsPlainText and tst_abouthidpi
    // check the icon.
    void ShowStopIcon()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
        const QPixmap picture = StopPicture(devicePixelRatioF());
        if (label && !picture.isNull())
            label->setPixmap(picture);
    }

    QPointer<TDialogSession> FSession;
};

} // namespace

struct TApplication::TErrorReport
{
    QString Text;
    QString Caption;
    // From the failure until the box closes: the box's modal session, over
    // the window the failure came over.
    std::unique_ptr<TDialogSession> Session;
    // Null until the box is made. While the report lasts the box is alive:
    // its destruction ends the report.
    QMessageBox *Box = nullptr;
};


TApplication::TApplication()
{
    Q_ASSERT(qApp);
    Application = this;
    // The keyboard hears the keys after this object's filter, which hands
    // those for the error box to the box: they go down there.
    FKeyboard = std::make_unique<TKeyboard>();
    // One filter sees every object's events, the main window's among them.
    qApp->installEventFilter(this);
}

TApplication::~TApplication()
{
    FSettingsWatcher.reset();
    // A box still up goes with the application object that reported.
    if (const std::unique_ptr<TErrorReport> report = std::move(FReport))
        delete report->Box;
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    ReadFormatSettings();
    if (!FSettingsWatcher)
        FSettingsWatcher = WatchSettingsChanges([this] { UpdateFormatSettings(); });
}

void TApplication::RegisterForm(QWidget *Form)
{
    FForms.append(Form);
    if (!FMainForm) {
        FMainForm = Form;
        // The main window's end is the program's, whoever ends it.
        UseMainWindowWorkarounds(Form, [this] { Terminate(); });
    }
}

void TApplication::DestroyForms()
{
    // Newest first; a form already destroyed by another (its parent, or
    // WA_DeleteOnClose) is left alone.
    const QList<QPointer<QWidget>> forms = FForms;
    FForms.clear();
    FMainForm = nullptr;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        delete it->data();
}

int TApplication::Run()
{
    if (!FMainForm)
        return 0;
    FMainForm->show();
    // The window manager activates a new window, but without one nobody
    // would: the keys would go to whatever window the pointer is over, and
    // Qt would take none of them for the main window's focused field.
    FMainForm->activateWindow();
    const int code = QApplication::exec();
    DestroyForms();
    return code;
}

void TApplication::Terminate()
{
    // exit(), not quit(): quit() first goes round closing every open window,
    // which a window may refuse; the loop ends with the main window whatever
    // else is open.
    QCoreApplication::exit(0);
}

QString TApplication::Title() const
{
    return ToQString(TitleFromFileName(QCoreApplication::applicationFilePath().toStdU16String()));
}

void TApplication::HandleException(std::exception_ptr E) noexcept
{
    try {
        try {
            std::rethrow_exception(E);
        } catch (const Exception &e) {
            ShowException(Exception(InnermostMessage(e, e.Message())));
        } catch (const std::exception &e) {
            ShowException(Exception(InnermostMessage(e, Utf8ToUtf16(e.what()))));
        } catch (...) {
            ShowException(Exception(u"Unknown exception"));
        }
    } catch (...) {
        // Showing the error failed (no memory, a failing recorder): there is
        // nothing left to report it with, and it must not reach Qt.
    }
}

void TApplication::ShowException(const Exception &E)
{
    if (FErrorBox) {
        FErrorBox(ToQString(ErrorBoxText(E.Message())), Title());
        return;
    }
    // The box the user has not closed yet says what went wrong first; the
    // failures that follow it (the next key of a burst, the exit of a field
    // whose text just failed, the next tick of a failing timer) would only
    // stack boxes over it.
    if (FReport)
        return;
    // Over the window the failure came over, or else over the main window:
    // a box that belongs to no window is one that a window manager may
    // place anywhere, stack under the others or minimise on its own. From
    // now on no window takes input until the box has closed.
    QWidget *opener = QApplication::activeWindow();
    if (!opener && FMainForm && FMainForm->isVisible())
        opener = FMainForm;
    FReport.reset(new TErrorReport{ToQString(ErrorBoxText(E.Message())), Title(),
                                   std::make_unique<TDialogSession>(opener), nullptr});
    // Posted, so that the box never opens inside a paint or a focus change;
    // it appears as soon as the current event is handled.
    QMetaObject::invokeMethod(this, &TApplication::ShowReportedBox, Qt::QueuedConnection);
}

void TApplication::ShowReportedBox()
{
    if (!FReport || FReport->Box)
        return;
    try {
        TDialogSession &session = *FReport->Session;
        QWidget *const opener = session.Opener() && session.Opener()->isVisible() ? session.Opener()
                                                                                  : nullptr;
        auto *box = new TErrorBoxWindow(FReport->Caption, opener, session);
        // Pasted text such as <b>x</b> is shown as typed, never as markup.
        box->setTextFormat(Qt::PlainText);
        box->setText(FReport->Text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Modal for the whole application, but it runs no loop of its own:
        // whatever raised has long returned.
        box->setWindowModality(Qt::ApplicationModal);
        session.Open(box, box->button(QMessageBox::Ok), TErrorBoxWindow::AnswerKeys());
        connect(box, &QDialog::finished, this, [this, box] { EndReport(box); });
        // Its owner may take it along (a window destroyed while it is up).
        connect(box, &QObject::destroyed, this, [this, box] { EndReport(box); });
        FReport->Box = box;
        session.Show();
    } catch (...) {
        // No box could be made (no memory): the other windows must not stay
        // without input for it.
        FReport.reset();
    }
}

void TApplication::EndReport(const QWidget *Box)
{
    if (!FReport || FReport->Box != Box)
        return;
    // The box can end inside its session's own handling of a key (a key
    // typed before it showed and handed to it, or one that answers it from
    // a blocked window): the session is freed once that handling is done,
    // not under it.
    FReport->Session.release()->deleteLater();
    FReport.reset();
}

void TApplication::SetErrorBox(TErrorBox Box)
{
    FErrorBox = std::move(Box);
}

#ifdef Q_OS_WIN
namespace {

// Two code units: one character and its terminator; a longer setting fails
// the query and gives the fallback.
char16_t ReadSeparator(LCTYPE Item, char16_t Fallback)
{
    wchar_t buffer[2] = {};
    if (GetLocaleInfoW(GetThreadLocale(), Item, buffer, 2) == 0)
        return Fallback;
    return char16_t(buffer[0]);
}

} // namespace
#endif

void TApplication::SetFormatSettingsSource(TFormatSettingsSource Source)
{
    FFormatSettingsSource = std::move(Source);
    ReadFormatSettings();
}

void TApplication::ReadFormatSettings()
{
    if (FFormatSettingsSource) {
        const TFormatSettings settings = FFormatSettingsSource();
        FFormatSettings.DecimalSeparator = settings.DecimalSeparator;
        FFormatSettings.ThousandSeparator = settings.ThousandSeparator;
        return;
    }
#ifdef Q_OS_WIN
    // Straight from the system: Qt's own locale is built once and may still
    // hold the old separator when its locale change arrives after ours.
    FFormatSettings.DecimalSeparator = ReadSeparator(LOCALE_SDECIMAL, u'.');
    FFormatSettings.ThousandSeparator = ReadSeparator(LOCALE_STHOUSAND, u',');
#else
    const QLocale locale;
    FFormatSettings.DecimalSeparator
        = SeparatorFromSetting(locale.decimalPoint().toStdU16String(), u'.');
    FFormatSettings.ThousandSeparator
        = SeparatorFromSetting(locale.groupSeparator().toStdU16String(), u',');
#endif
}

void TApplication::UpdateFormatSettings()
{
#ifdef Q_OS_WIN
    SetThreadLocale(LOCALE_USER_DEFAULT);
#endif
    ReadFormatSettings();
}

bool TApplication::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == qApp && Event->type() == QEvent::LocaleChange) {
        UpdateFormatSettings();
    } else if (Event->type() == QEvent::Close && FMainForm && Watched == FMainForm) {
        // The loop ends with the main window, not with the last window: look
        // once the close has been handled, since the window may refuse it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (FMainForm && !FMainForm->isVisible())
                    Terminate();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(Watched, Event);
}
