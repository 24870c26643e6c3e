#include "ConverterAccessibility.h"

#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

QAccessibleInterface *ConverterWindowInterface(const QString &, QObject *Object)
{
    // A plain top-level QWidget would read as a filler, and its title unsaid.
    if (auto *Window = qobject_cast<TForm1 *>(Object); Window && Window->isWindow())
        return new QAccessibleWidget(Window, QAccessible::Window);
    return nullptr;
}

} // namespace

void ExposeConverterAsWindow()
{
    static const bool Installed = [] {
        QAccessible::installFactory(ConverterWindowInterface);
        return true;
    }();
    Q_UNUSED(Installed);
}

void DescribePartner(QWidget &Field, const QLineEdit &Partner)
{
    // The partner's name is its scale; the reader says it after the value.
    const QString Description = Partner.text() + QLatin1Char(' ') + Partner.accessibleName();
    // Qt announces every write, the same text too: a screen reader would read
    // the value out again at every arrow key.
    if (Field.accessibleDescription() != Description)
        Field.setAccessibleDescription(Description);
}
