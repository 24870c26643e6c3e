/*
 * Connects a session's AboutToEnd signal to ActivateAgain on the opener it has at that moment, if
 * any.
 */
#include "WaylandActivation.h"

#include "Dialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

void ActivateOpenerBeforeTheEnd(TDialogSession &Session)
{
    QObject::connect(&Session, &TDialogSession::AboutToEnd, &Session, [session = QPointer(&Session)] {
        if (session && session->Opener())
            ActivateAgain(session->Opener());
    });
}
