#include "ConverterAccessibility.h"

#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

QAccessibleInterface *ConverterWindowInterface(const QString &, QObject *Object)
{
    // A plain top-level QWidget would read as a filler, and its title unsaid.
    if (auto *window = qobject_cast<TForm1 *>(Object); window && window->isWindow())
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

void ExposeConverterAsWindow()
{
    static const bool installed = [] {
        QAccessible::installFactory(ConverterWindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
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
