// The separator on Windows: read again at each change of the regional
// settings that Windows announces to the program's windows
// (WM_SETTINGCHANGE, and "TaskbarCreated" after Explorer restarts), and at
// no other message. Runs on Qt's windows platform, where those messages
// arrive. Wine answers a process's locale queries from what it read at the
// start, so the reads are answered by a source of the test's own, which
// counts them.

#include "Forms.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <qt_windows.h>

#include <memory>

class TestWindowsSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void messagesRereadTheSeparator_data();
    void messagesRereadTheSeparator();
    void systemSeparatorAtStart();

private:
    std::unique_ptr<TApplication> FApplication;
    std::unique_ptr<QWidget> FWindow;
    int FReads = 0;
    char16_t FAnswer = u'.';
};

void TestWindowsSettings::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    FApplication = std::make_unique<TApplication>();
    FApplication->Initialize();
    FApplication->SetFormatSettingsSource([this] {
        ++FReads;
        TFormatSettings settings;
        settings.DecimalSeparator = FAnswer;
        return settings;
    });
    FWindow = std::make_unique<QWidget>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestWindowsSettings::cleanupTestCase()
{
    FWindow.reset();
    FApplication.reset();
}

void TestWindowsSettings::messagesRereadTheSeparator_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rereads");
    QTest::newRow("WM_SETTINGCHANGE intl") << "intl" << true;
    // Windows names no section for some changes; the separator may still be new.
    QTest::newRow("WM_SETTINGCHANGE without a section") << "" << true;
    QTest::newRow("TaskbarCreated") << "TaskbarCreated" << true;
    QTest::newRow("another message") << "WM_TIMECHANGE" << false;
}

void TestWindowsSettings::messagesRereadTheSeparator()
{
    QFETCH(QString, message);
    QFETCH(bool, rereads);

    const auto window = reinterpret_cast<HWND>(FWindow->winId());
    const int before = FReads;
    const char16_t old = FApplication->FormatSettings().DecimalSeparator;
    FAnswer = old == u'.' ? u',' : u'.';
    if (message == QLatin1String("TaskbarCreated")) {
        SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    } else if (message == QLatin1String("WM_TIMECHANGE")) {
        SendMessageW(window, WM_TIMECHANGE, 0, 0);
    } else {
        const std::wstring section = message.toStdWString();
        SendMessageW(window, WM_SETTINGCHANGE, 0,
                     message.isEmpty() ? 0 : reinterpret_cast<LPARAM>(section.c_str()));
    }
    QCOMPARE(FReads - before, rereads ? 1 : 0);
    QCOMPARE(FApplication->FormatSettings().DecimalSeparator, rereads ? FAnswer : old);
}

// Without a source of the test's, the separator is the system's: the user's
// default locale, which Wine takes from the environment at the start.
void TestWindowsSettings::systemSeparatorAtStart()
{
    wchar_t buffer[4] = {};
    QVERIFY(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 4) > 0);
    FApplication->SetFormatSettingsSource({});
    QCOMPARE(FApplication->FormatSettings().DecimalSeparator, char16_t(buffer[0]));
}

QTEST_MAIN(TestWindowsSettings)
#include "tst_windowssettings.moc"
