#include "Refusal.h"

#include <QApplication>
#include <QInputMethod>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QToolTip>
#include <QWidget>

void ShowRefusal(QWidget *Where, const QString &Why)
{
    QApplication::beep();
    // Under the text cursor, where the user's eyes are; the widget's
    // bottom left if it has none.
    const QRect cursor = Where->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() ? cursor.bottomLeft() : Where->rect().bottomLeft();
    QToolTip::showText(Where->mapToGlobal(at), Why, Where, QRect(), 5000);
}
