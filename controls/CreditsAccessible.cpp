#include "CreditsAccessible.h"

#include "Credits.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A screen reader reads the lines, markup left out, as the text of a static
// label, or of an animation while they scroll; the state says so as well.
// There is no caret and no selection: the text only reads.
class TCreditsAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TCreditsAccessible(TScrollingCredits *Credits)
        : QAccessibleWidget(Credits, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        return Credits().Scrolling() ? QAccessible::Animation : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.animated = Credits().Scrolling();
        state.readOnly = true;
        // Off, the control keeps its place but shows nothing.
        if (!Credits().Visible())
            state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value)
            return Credits().PlainText();
        return QAccessibleWidget::text(Kind);
    }

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    void selection(int, int *StartOffset, int *EndOffset) const override
    {
        *StartOffset = *EndOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int StartOffset, int EndOffset) const override
    {
        return Credits().PlainText().mid(StartOffset, qMax(EndOffset - StartOffset, 0));
    }
    int characterCount() const override { return int(Credits().PlainText().size()); }
    // Where a character stands changes twenty times a second.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *StartOffset, int *EndOffset) const override
    {
        *StartOffset = 0;
        *EndOffset = characterCount();
        return {};
    }

private:
    const TScrollingCredits &Credits() const { return *static_cast<const TScrollingCredits *>(object()); }
};

QAccessibleInterface *CreditsAccessible(const QString &ClassName, QObject *Object)
{
    if (ClassName == QLatin1String("TScrollingCredits"))
        if (auto *credits = qobject_cast<TScrollingCredits *>(Object))
            return new TCreditsAccessible(credits);
    return nullptr;
}

} // namespace

void InstallCreditsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(CreditsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
