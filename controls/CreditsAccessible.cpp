#include "CreditsAccessible.h"

#include "Credits.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace {

// The lines one a line, markup left out; none without credits.
QStringList PlainLines(const TScrollingCredits &Credits)
{
    return Credits.Credits().isEmpty() ? QStringList() : Credits.PlainText().split(u'\n');
}

// One credit line, read as static text where it stands in the still layout:
// a screen reader's review goes through the lines in order, wherever the
// scroll has taken their pixels, and nothing moves for it.
class TCreditLineAccessible final : public QAccessibleInterface
{
public:
    TCreditLineAccessible(TScrollingCredits *Credits, int Index)
        : FCredits(Credits)
        , FIndex(Index)
    {
    }

    bool isValid() const override { return FCredits && FIndex < PlainLines(*FCredits).size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FCredits ? FCredits->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return FCredits ? QAccessible::queryAccessibleInterface(FCredits.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text Kind) const override
    {
        if (!isValid() || (Kind != QAccessible::Name && Kind != QAccessible::Value))
            return {};
        return PlainLines(*FCredits).at(FIndex);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!FCredits)
            return {};
        const QRect line = FCredits->StillLineRect(FIndex).intersected(FCredits->rect());
        return line.isEmpty() ? QRect() : QRect(FCredits->mapToGlobal(line.topLeft()), line.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!FCredits || !FCredits->isVisible() || !FCredits->Visible())
            state.invisible = true;
        else if (rect().isEmpty())
            state.offscreen = true;
        return state;
    }

private:
    QPointer<TScrollingCredits> FCredits;
    int FIndex;
};

// The credits as a group named after the control ("Credits"), which holds
// the lines; its value is all of them, markup left out, one a line. Still
// or scrolling, a group: a screen reader leaves an animation unread in a
// dialog. The state says whether the lines move; the scroll itself announces
// nothing.
class TCreditsAccessible final : public QAccessibleWidget
{
public:
    explicit TCreditsAccessible(TScrollingCredits *Credits)
        : QAccessibleWidget(Credits, QAccessible::Grouping)
    {
    }
    ~TCreditsAccessible() override { Forget(); }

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

    int childCount() const override { return int(Lines().size()); }
    QAccessibleInterface *child(int Index) const override
    {
        const std::vector<QAccessible::Id> &lines = Lines();
        if (Index < 0 || Index >= int(lines.size()))
            return nullptr;
        return QAccessible::accessibleInterface(lines[std::size_t(Index)]);
    }
    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        const std::vector<QAccessible::Id> &lines = Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (QAccessible::accessibleInterface(lines[i]) == Child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int X, int Y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *line = child(i); line->rect().contains(X, Y))
                return line;
        return nullptr;
    }

private:
    const TScrollingCredits &Credits() const { return *static_cast<const TScrollingCredits *>(object()); }

    // One interface a line, made again when the number of lines changes.
    const std::vector<QAccessible::Id> &Lines() const
    {
        const qsizetype count = PlainLines(Credits()).size();
        if (qsizetype(FLines.size()) != count) {
            Forget();
            auto *credits = const_cast<TScrollingCredits *>(&Credits());
            for (int i = 0; i < count; ++i)
                FLines.push_back(QAccessible::registerAccessibleInterface(new TCreditLineAccessible(credits, i)));
        }
        return FLines;
    }
    void Forget() const
    {
        for (const QAccessible::Id id : FLines)
            QAccessible::deleteAccessibleInterface(id);
        FLines.clear();
    }

    mutable std::vector<QAccessible::Id> FLines;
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
