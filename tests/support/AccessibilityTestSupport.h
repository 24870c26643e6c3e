#pragma once

// What a screen reader would hear: while a TAccessibilityListener lives, the
// platform's accessibility is on, as when assistive technology is running,
// and every accessibility event the program sends is recorded. The offscreen
// platform never switches it on by itself, and Qt drops every event while it
// is off, so without this a test sees nothing. Tests only: it reaches Qt's
// platform integration through its private headers.

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>

#include <utility>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// The names of the states set in State, in their declaration order.
//
// Compare states by these, never with QAccessible::State's own operator==:
// that one compares the struct's bytes with memcmp, the 27 unused bits after
// its 37 flags included, and copying the struct need not carry unused bits.
// Clang copies only the five bytes that hold the flags, so a copy of a state
// (into an initializer list, say) can differ from its original in bits that
// mean nothing, and two equal states compare unequal.
inline QStringList StateNames(const QAccessible::State &State)
{
    QStringList names;
#define CALORIMO_STATE_NAME(flag) \
    if (State.flag) \
        names << QStringLiteral(#flag);
    CALORIMO_STATE_NAME(disabled) CALORIMO_STATE_NAME(selected) CALORIMO_STATE_NAME(focusable)
    CALORIMO_STATE_NAME(focused) CALORIMO_STATE_NAME(pressed) CALORIMO_STATE_NAME(checkable)
    CALORIMO_STATE_NAME(checked) CALORIMO_STATE_NAME(checkStateMixed) CALORIMO_STATE_NAME(readOnly)
    CALORIMO_STATE_NAME(hotTracked) CALORIMO_STATE_NAME(defaultButton) CALORIMO_STATE_NAME(expanded)
    CALORIMO_STATE_NAME(collapsed) CALORIMO_STATE_NAME(busy) CALORIMO_STATE_NAME(expandable)
    CALORIMO_STATE_NAME(marqueed) CALORIMO_STATE_NAME(animated) CALORIMO_STATE_NAME(invisible)
    CALORIMO_STATE_NAME(offscreen) CALORIMO_STATE_NAME(sizeable) CALORIMO_STATE_NAME(movable)
    CALORIMO_STATE_NAME(selfVoicing) CALORIMO_STATE_NAME(selectable) CALORIMO_STATE_NAME(linked)
    CALORIMO_STATE_NAME(traversed) CALORIMO_STATE_NAME(multiSelectable) CALORIMO_STATE_NAME(extSelectable)
    CALORIMO_STATE_NAME(passwordEdit) CALORIMO_STATE_NAME(hasPopup) CALORIMO_STATE_NAME(modal)
    CALORIMO_STATE_NAME(active) CALORIMO_STATE_NAME(invalid) CALORIMO_STATE_NAME(editable)
    CALORIMO_STATE_NAME(multiLine) CALORIMO_STATE_NAME(selectableText)
    CALORIMO_STATE_NAME(supportsAutoCompletion) CALORIMO_STATE_NAME(searchEdit)
#undef CALORIMO_STATE_NAME
    return names;
}

namespace QTest {

// A failing comparison shows the states by name: "{animated, invisible}".
template <>
inline char *toString(const QAccessible::State &State)
{
    return qstrdup(('{' + StateNames(State).join(QStringLiteral(", ")) + '}').toUtf8().constData());
}

// QCOMPARE of two states compares their flags (see StateNames).
inline bool qCompare(const QAccessible::State &Actual, const QAccessible::State &Expected,
                     const char *ActualText, const char *ExpectedText, const char *File, int Line)
{
    return compare_helper(StateNames(Actual) == StateNames(Expected), "Compared values are not the same",
                          [&Actual] { return toString(Actual); }, [&Expected] { return toString(Expected); },
                          ActualText, ExpectedText, File, Line);
}

} // namespace QTest

// One event as it arrived: what its object's interface said at that moment.
struct TAccessibleEventRecord
{
    QAccessible::Event Type = QAccessible::InvalidEvent;
    QPointer<QObject> Object;
    // The states that changed (StateChanged only).
    QAccessible::State Changed;
    // The object's role, name and description when the event came, and the
    // new text of a TextUpdated event.
    QAccessible::Role Role = QAccessible::NoRole;
    QString Name;
    QString Description;
    QString Text;
};

class TAccessibilityListener
{
public:
    // Switches accessibility on and records from now on; Active() says
    // whether that worked.
    TAccessibilityListener()
    {
        QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
        FPlatform = integration ? integration->accessibility() : nullptr;
        FWasActive = QAccessible::isActive();
        FPrevious = QAccessible::installUpdateHandler(&TAccessibilityListener::Record);
        FPreviousListener = std::exchange(Current(), this);
        if (FPlatform)
            FPlatform->setActive(true);
    }

    // Puts back the handler and the state found.
    ~TAccessibilityListener()
    {
        if (FPlatform)
            FPlatform->setActive(FWasActive);
        QAccessible::installUpdateHandler(FPrevious);
        Current() = FPreviousListener;
    }

    TAccessibilityListener(const TAccessibilityListener &) = delete;
    TAccessibilityListener &operator=(const TAccessibilityListener &) = delete;

    bool Active() const { return QAccessible::isActive(); }

    // The events recorded so far, of one type and object when given; and
    // forgetting them.
    QList<TAccessibleEventRecord> Events(QAccessible::Event Type = QAccessible::InvalidEvent,
                                         const QObject *Object = nullptr) const
    {
        QList<TAccessibleEventRecord> result;
        for (const TAccessibleEventRecord &event : FEvents)
            if ((Type == QAccessible::InvalidEvent || event.Type == Type) && (!Object || event.Object == Object))
                result << event;
        return result;
    }
    void Clear() { FEvents.clear(); }

    // What the notifications shown so far said: each one's name, and its
    // description after " | " when it has one.
    QStringList Notices() const
    {
        QStringList said;
        for (const TAccessibleEventRecord &event : FEvents)
            if (event.Type == QAccessible::ObjectShow && event.Role == QAccessible::Notification)
                said << (event.Description.isEmpty() ? event.Name : event.Name + QStringLiteral(" | ") + event.Description);
        return said;
    }

private:
    static TAccessibilityListener *&Current()
    {
        static TAccessibilityListener *current = nullptr;
        return current;
    }

    static void Record(QAccessibleEvent *Event)
    {
        TAccessibilityListener *listener = Current();
        if (!listener)
            return;
        TAccessibleEventRecord record;
        record.Type = Event->type();
        record.Object = Event->object();
        if (Event->type() == QAccessible::StateChanged)
            record.Changed = static_cast<QAccessibleStateChangeEvent *>(Event)->changedStates();
        if (Event->type() == QAccessible::TextUpdated)
            record.Text = static_cast<QAccessibleTextUpdateEvent *>(Event)->textInserted();
        if (QAccessibleInterface *interface = Event->accessibleInterface()) {
            record.Role = interface->role();
            record.Name = interface->text(QAccessible::Name);
            record.Description = interface->text(QAccessible::Description);
        }
        listener->FEvents << record;
    }

    QPlatformAccessibility *FPlatform = nullptr;
    bool FWasActive = false;
    QAccessible::UpdateHandler FPrevious = nullptr;
    TAccessibilityListener *FPreviousListener = nullptr;
    QList<TAccessibleEventRecord> FEvents;
};
