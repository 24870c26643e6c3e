#pragma once

// Event types of the widgets: each an optional callback bound to an object.
// Handlers take the sender first; the program's own handlers ignore it.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// An optional handler of an event. A method bound to its object stays
// assigned only as long as that object is whole: once the object's own
// destructor has run (while its base classes are still being destroyed,
// when a hidden window may still move the focus and fire events) the event
// reads as unassigned and calling it does nothing. A plain callable (a test's
// lambda) carries no object and stays assigned until replaced.
template<class... Args>
class TEvent
{
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    template<class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent>
                                               && std::is_invocable_v<F &, Args...>>>
    TEvent(F &&Handler)
        : FHandler(std::forward<F>(Handler))
    {
    }

    // Method of Receiver, for as long as Receiver is a whole R.
    template<class R>
    TEvent(R *Receiver, void (R::*Method)(Args...))
        : FHandler([Receiver, Method](Args... args) { (Receiver->*Method)(std::forward<Args>(args)...); })
        , FReceiver(Receiver)
        , FReceiverClass(&R::staticMetaObject)
    {
    }

    explicit operator bool() const
    {
        if (!FHandler)
            return false;
        if (!FReceiverClass)
            return true;
        // During its base classes' destructors an object's meta-object is the
        // base's, so this fails as soon as the receiver's own part is gone.
        const QObject *receiver = FReceiver.data();
        return receiver && receiver->metaObject()->inherits(FReceiverClass);
    }

    void operator()(Args... args) const
    {
        if (*this)
            FHandler(std::forward<Args>(args)...);
    }

private:
    std::function<void(Args...)> FHandler;
    QPointer<QObject> FReceiver;
    const QMetaObject *FReceiverClass = nullptr;
};

using TNotifyEvent = TEvent<QObject *>;
// Key is the character about to be inserted; set it to another character to
// insert that one instead, or to u'\0' to insert nothing.
using TKeyPressEvent = TEvent<QObject *, char16_t &>;
using TShiftState = Qt::KeyboardModifiers;
// Key is the released key's code (a Qt::Key value).
using TKeyEvent = TEvent<QObject *, int &, TShiftState>;
using TCreditEvent = TEvent<QObject *, const QString &>;
