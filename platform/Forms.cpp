#include "Forms.h"

#include "FormatSettings.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

TApplication *Application = nullptr;

namespace {

void ShowErrorBox(const QString &text, const QString &caption)
{
    // Posted, so that no modal loop ever starts inside a paint or a focus
    // change; the box runs as soon as the current event is handled.
    QMetaObject::invokeMethod(
        qApp,
        [text, caption] {
            QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                            QApplication::activeWindow());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        },
        Qt::QueuedConnection);
}

} // namespace

TApplication::TApplication()
    : FErrorBox(ShowErrorBox)
{
    Q_ASSERT(qApp);
    Application = this;
}

TApplication::~TApplication()
{
    qDeleteAll(FForms);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    UpdateFormatSettings();
    qApp->installEventFilter(this);
}

void TApplication::AddForm(QWidget *Form)
{
    FForms.append(Form);
    if (!FMainForm)
        FMainForm = Form;
}

int TApplication::Run()
{
    if (!FMainForm)
        return 0;
    FMainForm->show();
    const int code = QApplication::exec();
    qDeleteAll(FForms);
    FForms.clear();
    FMainForm = nullptr;
    return code;
}

QString TApplication::Title() const
{
    return ToQString(TitleFromFileName(QCoreApplication::applicationFilePath().toStdU16String()));
}

void TApplication::HandleException(std::exception_ptr E)
{
    try {
        std::rethrow_exception(E);
    } catch (const Exception &e) {
        ShowException(e);
    } catch (const std::exception &e) {
        ShowException(Exception(Utf8ToUtf16(e.what())));
    } catch (...) {
        ShowException(Exception(u"Unknown error"));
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

void TApplication::UpdateFormatSettings()
{
    const QLocale locale;
    FormatSettings.DecimalSeparator
        = SeparatorFromSetting(locale.decimalPoint().toStdU16String(), u'.');
    FormatSettings.ThousandSeparator
        = SeparatorFromSetting(locale.groupSeparator().toStdU16String(), u',');
}

bool TApplication::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == qApp && Event->type() == QEvent::LocaleChange)
        UpdateFormatSettings();
    return QObject::eventFilter(Watched, Event);
}
