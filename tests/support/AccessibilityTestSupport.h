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

#include <utility>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// One event as it arrived: what its object's interface said at that moment.
struct TAccessibleEventRecord
{
    QAccessible::Event Type = QAccessible::InvalidEvent;
    QPointer<QObject> Object;
    // The states that changed (StateChanged only).
    QAccessible::State Changed;
    // The object's description when the event came, and the new text of a
    // TextUpdated event.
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
        if (QAccessibleInterface *interface = Event->accessibleInterface())
            record.Description = interface->text(QAccessible::Description);
        listener->FEvents << record;
    }

    QPlatformAccessibility *FPlatform = nullptr;
    bool FWasActive = false;
    QAccessible::UpdateHandler FPrevious = nullptr;
    TAccessibilityListener *FPreviousListener = nullptr;
    QList<TAccessibleEventRecord> FEvents;
};
