/*
 * Wraps the file list in an icon engine that builds an ordinary QIcon from it on the first call to
 * paint, a pixmap function or actualSize, and forwards those calls to it. The list alone answers
 * availableSizes and isNull, so neither triggers the build. The built icon stays with the engine
 * for later calls.
 */
#include "IconFiles.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <optional>

namespace {

class TIconFilesEngine : public QIconEngine
{
public:
    explicit TIconFilesEngine(const QList<std::pair<QString, QSize>> &Files)
        : FFiles(Files)
    {
    }

    void paint(QPainter *Painter, const QRect &Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        Loaded().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }

    QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().pixmap(Size, Mode, State);
    }

    QPixmap scaledPixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        return Loaded().pixmap(Size, Scale, Mode, State);
    }

    QSize actualSize(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().actualSize(Size, Mode, State);
    }

    // What a platform asks first, answered without reading a file.
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        // addFile without a mode and state registers pictures as Normal and Off, so the other
        // combinations have no sizes of their own.
        if (Mode != QIcon::Normal || State != QIcon::Off)
            return {};
        QList<QSize> sizes;
        for (const auto &[file, size] : std::as_const(FFiles))
            sizes << size;
        return sizes;
    }

    bool isNull() override { return FFiles.isEmpty(); }

    QString key() const override { return QStringLiteral("TIconFilesEngine"); }

    // The copy takes the built icon along if there is one; otherwise it builds its own when first
    // drawn.
    QIconEngine *clone() const override { return new TIconFilesEngine(*this); }

private:
    const QIcon &Loaded()
    {
        // Being set marks the build as done, even if a file failed to load, so nothing is retried.
        if (!FLoaded) {
            FLoaded.emplace();
            for (const auto &[file, size] : std::as_const(FFiles))
                FLoaded->addFile(file, size);
        }
        return *FLoaded;
    }

    QList<std::pair<QString, QSize>> FFiles;
    std::optional<QIcon> FLoaded;
};

} // namespace

QIcon IconFromFiles(const QList<std::pair<QString, QSize>> &Files)
{
    // The QIcon owns the engine and deletes it.
    return QIcon(new TIconFilesEngine(Files));
}
