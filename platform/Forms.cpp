#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <qt_windows.h>
#endif

TApplication *Application = nullptr;

namespace {

void ShowErrorBox(const QString &text, const QString &caption)
{
    // Posted, so that the box never opens inside a paint or a focus change;
    // it appears as soon as the current event is handled. It is modal for the
    // whole application but runs no loop of its own, and frees itself.
    QMetaObject::invokeMethod(
        qApp,
        [text, caption] {
            QWidget *const owner = QApplication::activeWindow();
            auto *box = new QMessageBox(QMessageBox::Critical, caption, QString(),
                                        QMessageBox::Ok, owner);
            // Pasted text such as <b>x</b> is shown as typed, never as markup.
            box->setTextFormat(Qt::PlainText);
            box->setText(text);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Not every window system hands the activation back to the window
            // the box was shown over; without it that window would take no
            // keys until clicked.
            if (owner)
                QObject::connect(box, &QDialog::finished, owner, [owner] {
                    if (owner->isVisible())
                        owner->activateWindow();
                });
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
        },
        Qt::QueuedConnection);
}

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

} // namespace

#ifdef Q_OS_WIN
// Qt 6 turns neither WM_SETTINGCHANGE nor "TaskbarCreated" into a locale
// change, so the messages are watched here, whatever setting they announce.
class TApplication::TSettingsWatcher : public QAbstractNativeEventFilter
{
public:
    explicit TSettingsWatcher(TApplication &Owner)
        : FOwner(Owner)
        , FTaskbarCreated(RegisterWindowMessageW(L"TaskbarCreated"))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE
            || (FTaskbarCreated != 0 && msg->message == FTaskbarCreated))
            FOwner.UpdateFormatSettings();
        return false;
    }

private:
    TApplication &FOwner;
    UINT FTaskbarCreated;
};
#else
class TApplication::TSettingsWatcher
{
};
#endif

TApplication::TApplication()
    : FErrorBox(ShowErrorBox)
{
    Q_ASSERT(qApp);
    Application = this;
}

TApplication::~TApplication()
{
#ifdef Q_OS_WIN
    if (FSettingsWatcher && qApp)
        qApp->removeNativeEventFilter(FSettingsWatcher.get());
#endif
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    ReadFormatSettings();
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
#ifdef Q_OS_WIN
    if (!FSettingsWatcher) {
        FSettingsWatcher = std::make_unique<TSettingsWatcher>(*this);
        qApp->installNativeEventFilter(FSettingsWatcher.get());
    }
#endif
}

void TApplication::RegisterForm(QWidget *Form)
{
    FForms.append(Form);
    if (!FMainForm)
        FMainForm = Form;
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
    FMainForm->installEventFilter(this);
    FMainForm->show();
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
    if (FErrorBox)
        FErrorBox(ToQString(ErrorBoxText(E.Message())), Title());
}

void TApplication::SetErrorBox(TErrorBox Box)
{
    FErrorBox = Box ? std::move(Box) : TErrorBox(ShowErrorBox);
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

void TApplication::ReadFormatSettings()
{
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
