#include "Keyboard.h"

#include "InputEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

namespace {

// The window system's reports kept for presses that Qt has not delivered
// yet; presses it never delivers are forgotten in the end.
constexpr qsizetype MaxServerRepeats = 64;

} // namespace

TKeyboard::TKeyboard(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(qGuiApp);
    qGuiApp->installEventFilter(this);
    // A key released while another application has the keyboard is never
    // reported here: forget what the window system said was down when the
    // activation leaves, so that its next press counts as a press.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        if (State != Qt::ApplicationActive) {
            FServerDown.clear();
            FServerRepeats.clear();
        }
    });
}

TKeyboard::~TKeyboard() = default;

TKeyboard::TKeyContent TKeyboard::TKeyContent::Of(const QKeyEvent &Event)
{
    return {Event.type(),      Event.key(),          Event.nativeScanCode(), Event.timestamp(),
            Event.modifiers(), Event.isAutoRepeat(), Event.text()};
}

bool TKeyboard::UnderWay(const TDelivery &Delivery, const QKeyEvent &Event) const
{
    return Delivery.Stamp != 0 && Delivery.Content == TKeyContent::Of(Event);
}

bool TKeyboard::IsRepeat(const QKeyEvent &Press) const
{
    return Press.isAutoRepeat() || (UnderWay(FPress, Press) && FPress.Repeat);
}

bool TKeyboard::WentDownIn(const QWidget *Widget) const
{
    return Widget && FRelease.Stamp != 0 && FRelease.Widget == Widget && FRelease.DownIn == Widget;
}

bool TKeyboard::PressUnderWayIn(const QWidget *Widget) const
{
    return Widget && FPress.Stamp != 0 && !FPress.Over && FPress.Stamp == FInputStamp
           && FPress.Widget == Widget;
}

QList<int> TKeyboard::KeysDownIn(const QWidget *Widget) const
{
    QList<int> keys;
    for (const TKey &key : FKeys)
        if (Widget && key.Widget == Widget && !key.ServerUp)
            keys.append(key.Key);
    return keys;
}

QList<int> TKeyboard::TakeKeysDownIn(const QWidget *Widget)
{
    QList<int> keys;
    for (TKey &key : FKeys) {
        if (Widget && key.Widget == Widget && !key.ServerUp) {
            keys.append(key.Key);
            key.Widget = nullptr;
        }
    }
    return keys;
}

bool TKeyboard::AnyKeyDown() const
{
    return !FServerDown.isEmpty() || !FKeys.isEmpty();
}

void TKeyboard::ServerPress(quint32 Code, quint64 Time)
{
    if (!FServerDown.contains(Code)) {
        FServerDown.append(Code);
        return;
    }
    FServerRepeats.append({Code, Time});
    while (FServerRepeats.size() > MaxServerRepeats)
        FServerRepeats.removeFirst();
}

// The server's release of a key is read before Qt delivers it, often in the
// same burst as the presses before it (3, Tab and 3's release typed in a
// row while the program is busy): until Qt delivers it, the key is still down
// where it went down, so that a focus change in between finishes it there.
void TKeyboard::ServerRelease(quint32 Code)
{
    FServerDown.removeAll(Code);
}

void TKeyboard::ServerKeysDown(const std::function<bool(quint32)> &IsDown)
{
    FServerDown.removeIf([&IsDown](quint32 Code) { return !IsDown(Code); });
    for (TKey &key : FKeys)
        if (key.Code != 0 && !IsDown(key.Code))
            key.ServerUp = true;
}

bool TKeyboard::eventFilter(QObject *Watched, QEvent *Event)
{
    const TInput input = InputOf(Event->type());
    // A shortcut's check comes between a window's key and its widget's
    // (Qt sends it for a key that the window system did not send).
    if (input != TInput::Shortcut)
        ++FStamp;
    if (input == TInput::Key || input == TInput::Other)
        FInputStamp = FStamp;
    if (input != TInput::Key)
        return false;
    const QEvent::Type type = Event->type();
    const auto &key = *static_cast<const QKeyEvent *>(Event);
    QWidget *widget = Watched->isWidgetType() ? static_cast<QWidget *>(Watched) : nullptr;
    TDelivery &delivery = type == QEvent::KeyPress ? FPress : FRelease;
    if (SameDelivery(Watched, key)) {
        delivery.Stamp = FStamp;
        // Handed on by the window it reached: this widget is where it lands.
        if (!delivery.Widget) {
            delivery.Widget = widget;
            if (type == QEvent::KeyPress) {
                const qsizetype at = Find(key);
                if (at >= 0)
                    FKeys[at].Widget = widget;
            }
        }
        return false;
    }
    if (!widget && !Watched->isWindowType())
        return false;
    if (type == QEvent::KeyPress)
        Press(widget, key);
    else
        Release(widget, key);
    return false;
}

// A window hands its key to a widget at once, before anything else is
// delivered; a widget that ignores a key hands it to its parent. The same
// widget never gets one event twice: a key sent to it again is another
// delivery, whatever it says.
bool TKeyboard::SameDelivery(const QObject *Watched, const QKeyEvent &Event) const
{
    const TDelivery &delivery = Event.type() == QEvent::KeyPress ? FPress : FRelease;
    if (!Watched->isWidgetType() || !UnderWay(delivery, Event))
        return false;
    const auto *widget = static_cast<const QWidget *>(Watched);
    if (!delivery.Widget)
        return delivery.AtWindow && FStamp == delivery.Stamp + 1;
    return widget != delivery.Widget && widget->isAncestorOf(delivery.Widget);
}

// A press where it first arrives: a repeat if the platform flags it or the
// window system reported it while its key was down; either way the key is
// down in Widget now (null at a window, until the window hands it on).
void TKeyboard::Press(QWidget *Widget, const QKeyEvent &Event)
{
    bool repeat = Event.isAutoRepeat();
    if (!repeat) {
        const auto reported = std::find_if(FServerRepeats.cbegin(), FServerRepeats.cend(),
                                           [&Event](const TServerRepeat &Press) {
                                               return Press.Code == Event.nativeScanCode()
                                                      && Press.Time == Event.timestamp();
                                           });
        if (reported != FServerRepeats.cend()) {
            // Reports before it were of presses dropped on the way.
            FServerRepeats.erase(FServerRepeats.cbegin(), reported + 1);
            repeat = true;
        }
    }
    FPress = TDelivery{FStamp, FStamp, TKeyContent::Of(Event), Widget, !Widget, repeat, nullptr, false};
    // Whatever its receivers do, they have done once the program is back in
    // its event loop (an event queued now comes after it).
    QMetaObject::invokeMethod(
        this,
        [this, number = FPress.Number] {
            if (FPress.Number == number)
                FPress.Over = true;
        },
        Qt::QueuedConnection);
    const qsizetype at = Find(Event);
    if (at < 0) {
        FKeys.append({Event.nativeScanCode(), Event.key(), Widget, false});
        return;
    }
    // A repeat, or a new press of a key whose release never reached the
    // program.
    FKeys[at].Widget = Widget;
    FKeys[at].ServerUp = false;
}

// A release where it first arrives: the key is forgotten, and where it went
// down is kept for the widgets that the release is delivered to. A platform
// that reports a held key as releases and presses flags the releases in
// between: the key is still down.
void TKeyboard::Release(QWidget *Widget, const QKeyEvent &Event)
{
    QPointer<QWidget> downIn;
    if (!Event.isAutoRepeat()) {
        const qsizetype at = Find(Event);
        if (at >= 0) {
            downIn = FKeys[at].Widget;
            FKeys.removeAt(at);
        }
    }
    FRelease = TDelivery{FStamp, FStamp, TKeyContent::Of(Event), Widget, !Widget, false, downIn, false};
}

// By scan code where the platform gives one: a key's code can differ between
// its press and its release when Shift goes up first.
qsizetype TKeyboard::Find(const QKeyEvent &Event) const
{
    const quint32 scanCode = Event.nativeScanCode();
    for (qsizetype i = 0; i < FKeys.size(); ++i) {
        const TKey &key = FKeys[i];
        if (scanCode != 0 && key.Code != 0 ? key.Code == scanCode : key.Key == Event.key())
            return i;
    }
    return -1;
}
