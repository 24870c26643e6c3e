/*
 * Ties a callback to native Windows messages for as long as one filter object lives: the
 * constructor installs it in the application and the destructor takes it out. Outside Windows the
 * factory returns null, so callers must accept an empty pointer.
 */
#include "WindowsSettingsChange.h"

#ifdef Q_OS_WIN

#include <QByteArray>
#include <QCoreApplication>

#include <qt_windows.h>

#include <utility>

namespace {

class TWindowsSettingsFilter : public QAbstractNativeEventFilter
{
public:
    explicit TWindowsSettingsFilter(std::function<void()> Changed)
        : FChanged(std::move(Changed))
        , FTaskbarCreated(RegisterWindowMessageW(L"TaskbarCreated"))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~TWindowsSettingsFilter() override
    {
        // The filter may outlive the application object; instance() is then null and there is
        // nothing left to remove it from.
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(Message);
        // RegisterWindowMessageW returns 0 on failure, and 0 is also WM_NULL: without the zero
        // test each WM_NULL would run the callback.
        if (msg->message == WM_SETTINGCHANGE || (FTaskbarCreated != 0 && msg->message == FTaskbarCreated))
            FChanged();
        return false;
    }

private:
    std::function<void()> FChanged;
    UINT FTaskbarCreated;
};

} // namespace

std::unique_ptr<QAbstractNativeEventFilter> WatchWindowsSettings(std::function<void()> Changed)
{
    return std::make_unique<TWindowsSettingsFilter>(std::move(Changed));
}

#else

std::unique_ptr<QAbstractNativeEventFilter> WatchWindowsSettings(std::function<void()>)
{
    return nullptr;
}

#endif
