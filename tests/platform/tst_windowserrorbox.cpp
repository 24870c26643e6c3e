// The error box on Qt's windows platform as Windows users know a box: it
// sounds the system's error sound as it opens, once per box, and Ctrl+C at
// it puts its caption, text and button on the Windows clipboard in the
// layout of Windows' own boxes, after which Enter or Escape still close it.
//
// The sounds are counted where they leave the program, at its imports of
// MessageBeep (user32) and PlaySoundW (winmm), each call passed on to the
// system. The keys are typed through the system's input queue (SendInput),
// and the clipboard is read back through the system's clipboard calls, not
// through Qt's.

#include "Forms.h"
#include "SysUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <qt_windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The slots of the program's import table through which it calls Function
// of Dll.
std::vector<void **> ImportSlots(const char *Dll, const char *Function)
{
    std::vector<void **> found;
    auto *const base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char *>(base + d->Name), Dll) != 0 || !d->OriginalFirstThunk)
            continue;
        auto *name = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
        auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), Function) == 0)
                found.push_back(reinterpret_cast<void **>(&slot->u1.Function));
        }
    }
    return found;
}

// Points every slot of Function at Hook; the function it called before.
void *Redirect(const char *Dll, const char *Function, void *Hook)
{
    void *original = nullptr;
    for (void **slot : ImportSlots(Dll, Function)) {
        DWORD protection = 0;
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
            continue;
        original = *slot;
        *slot = Hook;
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    }
    return original;
}

using TMessageBeep = BOOL(WINAPI *)(UINT);
using TPlaySound = BOOL(WINAPI *)(LPCWSTR, HMODULE, DWORD);
TMessageBeep SystemMessageBeep = nullptr;
TPlaySound SystemPlaySound = nullptr;
QList<UINT> Beeps;     // each MessageBeep's type
QStringList Sounds;    // each PlaySoundW's sound, by alias or file name

BOOL WINAPI CountedMessageBeep(UINT Type)
{
    Beeps.append(Type);
    return SystemMessageBeep(Type);
}

BOOL WINAPI CountedPlaySound(LPCWSTR Sound, HMODULE Module, DWORD Flags)
{
    Sounds.append(Sound && !(Flags & SND_MEMORY) ? QString::fromWCharArray(Sound) : QStringLiteral("?"));
    return SystemPlaySound(Sound, Module, Flags);
}

QList<QMessageBox *> ShownBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

// A key pressed and released, or held down (Down) or let go (Up) alone,
// through the system's input queue, as a keyboard types it.
enum class TStroke { Click, Down, Up };
bool Type(WORD Key, TStroke Stroke = TStroke::Click)
{
    INPUT inputs[2] = {};
    UINT count = 0;
    const WORD scan = WORD(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC));
    if (Stroke != TStroke::Up) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count].ki.wVk = Key;
        inputs[count].ki.wScan = scan;
        ++count;
    }
    if (Stroke != TStroke::Down) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count].ki.wVk = Key;
        inputs[count].ki.wScan = scan;
        inputs[count].ki.dwFlags = KEYEVENTF_KEYUP;
        ++count;
    }
    return SendInput(count, inputs, sizeof(INPUT)) == count;
}

// The Windows clipboard's text (CF_UNICODETEXT), as another program reads it.
QString ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return QStringLiteral("(the clipboard could not be opened)");
    QString text = QStringLiteral("(no text on the clipboard)");
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = QString::fromWCharArray(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void ClearClipboard()
{
    if (OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        CloseClipboard();
    }
}

// Windows' default sound scheme names a file for the error sound; Qt's own
// route plays it only where the scheme does. A fresh Wine prefix names none.
const wchar_t SchemeKey[] = L"AppEvents\\Schemes\\Apps\\.Default\\SystemHand\\.Current";

} // namespace

class TestWindowsErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void soundsOnceAsItOpens_data();
    void soundsOnceAsItOpens();
    void ctrlCCopiesTheBox_data();
    void ctrlCCopiesTheBox();

private:
    // The box of Failures failures over the active window, once it is up
    // and active; null if it never is.
    QPointer<QMessageBox> OpenBox(int Failures = 1);

    std::unique_ptr<TApplication> FApplication;
    std::unique_ptr<QWidget> FWindow;
    bool FMadeScheme = false;
};

void TestWindowsErrorBox::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    SystemMessageBeep = reinterpret_cast<TMessageBeep>(
        Redirect("user32.dll", "MessageBeep", reinterpret_cast<void *>(&CountedMessageBeep)));
    SystemPlaySound = reinterpret_cast<TPlaySound>(
        Redirect("winmm.dll", "PlaySoundW", reinterpret_cast<void *>(&CountedPlaySound)));
    QVERIFY2(SystemMessageBeep, "the program imports no MessageBeep");
    QVERIFY2(SystemPlaySound, "the program imports no PlaySoundW");

    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SchemeKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
    } else {
        const wchar_t file[] = L"C:\\Windows\\Media\\Windows Foreground.wav";
        QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, SchemeKey, nullptr, REG_SZ, file, sizeof file),
                 LONG(ERROR_SUCCESS));
        FMadeScheme = true;
    }

    FApplication = std::make_unique<TApplication>();
    FApplication->Initialize();
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(200, 100);
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

void TestWindowsErrorBox::cleanupTestCase()
{
    FWindow.reset();
    FApplication.reset();
    if (FMadeScheme)
        RegDeleteTreeW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\SystemHand");
}

void TestWindowsErrorBox::cleanup()
{
    for (QMessageBox *box : ShownBoxes())
        box->close();
    QTRY_VERIFY(ShownBoxes().isEmpty());
    FWindow->activateWindow();
    QTRY_VERIFY(FWindow->isActiveWindow());
}

QPointer<QMessageBox> TestWindowsErrorBox::OpenBox(int Failures)
{
    for (int i = 0; i < Failures; ++i)
        FApplication->ShowException(Exception(u"'abc' is not a valid floating point value"));
    if (!QTest::qWaitFor([] { return !ShownBoxes().isEmpty() && ShownBoxes().front()->isActiveWindow(); },
                         10000))
        return nullptr;
    return ShownBoxes().front();
}

void TestWindowsErrorBox::soundsOnceAsItOpens_data()
{
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QList<UINT>>("beeps");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QStringList>("soundsBack");
    // Qt's box sounds nothing until a screen reader has asked a window for
    // its accessibility; the program's own beep is Windows' box sound, and
    // a box brought back from minimised is no new box.
    QTest::newRow("no screen reader") << false << 1 << QList<UINT>{MB_ICONHAND} << QStringList()
                                      << QStringList();
    QTest::newRow("three failures, one box") << false << 3 << QList<UINT>{MB_ICONHAND} << QStringList()
                                             << QStringList();
    // Once one has asked (a WM_GETOBJECT, as UI Automation sends it), Qt's
    // box plays the scheme's sound itself, and the program adds none. Qt
    // plays it again when the box comes back from minimised (its showEvent
    // announces the box anew, which a screen reader hears too); left as Qt
    // does it. Accessibility stays on from then on: this row comes last.
    QTest::newRow("a screen reader has asked") << true << 1 << QList<UINT>() << QStringList{"SystemHand"}
                                               << QStringList{"SystemHand", "SystemHand"};
}

void TestWindowsErrorBox::soundsOnceAsItOpens()
{
    QFETCH(bool, screenReader);
    QFETCH(int, failures);
    QFETCH(QList<UINT>, beeps);
    QFETCH(QStringList, sounds);
    QFETCH(QStringList, soundsBack);

    if (screenReader) {
        constexpr LPARAM uiaRootObjectId = -25;
        SendMessageW(reinterpret_cast<HWND>(FWindow->winId()), WM_GETOBJECT, 0, uiaRootObjectId);
    }
    Beeps.clear();
    Sounds.clear();
    const QPointer<QMessageBox> box = OpenBox(failures);
    QVERIFY(box);
    QCOMPARE(ShownBoxes().size(), 1);
    QCOMPARE(Beeps, beeps);
    QCOMPARE(Sounds, sounds);

    // Minimised and restored by the system, the box is shown again (a show
    // event of the window system's).
    const auto handle = reinterpret_cast<HWND>(box->winId());
    ShowWindow(handle, SW_MINIMIZE);
    QTRY_VERIFY(box->isMinimized());
    ShowWindow(handle, SW_RESTORE);
    QTRY_VERIFY(!box->isMinimized() && box->isActiveWindow());
    QCOMPARE(Beeps, beeps);
    QCOMPARE(Sounds, soundsBack);

    // Closed, it sounds nothing more; the next failure's box sounds again.
    Type(VK_RETURN);
    QTRY_VERIFY(!box);
    QCOMPARE(Beeps, beeps);
    QCOMPARE(Sounds, soundsBack);
}

void TestWindowsErrorBox::ctrlCCopiesTheBox_data()
{
    QTest::addColumn<WORD>("closingKey");
    QTest::newRow("then Enter") << WORD(VK_RETURN);
    QTest::newRow("then Escape") << WORD(VK_ESCAPE);
}

void TestWindowsErrorBox::ctrlCCopiesTheBox()
{
    QFETCH(WORD, closingKey);

    ClearClipboard();
    const DWORD before = GetClipboardSequenceNumber();
    const QPointer<QMessageBox> box = OpenBox();
    QVERIFY(box);
    QCOMPARE(GetForegroundWindow(), reinterpret_cast<HWND>(box->winId()));

    QVERIFY(Type(VK_CONTROL, TStroke::Down));
    QVERIFY(Type('C'));
    QVERIFY(Type(VK_CONTROL, TStroke::Up));
    QTRY_VERIFY(GetClipboardSequenceNumber() != before);
    // Windows' own boxes' layout, line by line, CR LF between them.
    const QString rule = QStringLiteral("---------------------------\r\n");
    QCOMPARE(ClipboardText(), rule + "tst_windowserrorbox\r\n" + rule
                                  + "'abc' is not a valid floating point value.\r\n" + rule
                                  + "OK   \r\n" + rule);
    QVERIFY(IsClipboardFormatAvailable(CF_TEXT));

    // Copying leaves the box up; its keys still close it.
    QVERIFY(box && box->isVisible());
    QVERIFY(Type(closingKey));
    QTRY_VERIFY(!box);
    QVERIFY(ShownBoxes().isEmpty());
}

QTEST_MAIN(TestWindowsErrorBox)
#include "tst_windowserrorbox.moc"
