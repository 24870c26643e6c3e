#include "Fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

QFont LayoutFont(const QString &Face, int Height)
{
    Q_ASSERT(Height < 0);
    QFont font(Face);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(-Height);
    return font;
}

QFont ToQFont(const TFont &Font)
{
    QFont font(Font.Name);
    const int pixels = Font.Height < 0 ? -Font.Height : Font.Height;
    font.setPixelSize(pixels > 0 ? pixels : 11);
    font.setBold(Font.Style.testFlag(fsBold));
    font.setItalic(Font.Style.testFlag(fsItalic));
    font.setUnderline(Font.Style.testFlag(fsUnderline));
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

int LineHeight(const TFont &Font)
{
    // A QFont made afresh matches its face against the installed fonts again
    // when first measured, which costs more than a whole frame of credits:
    // each face's height is kept, until the installed fonts change.
    static QHash<QString, int> heights;
    static QPointer<QGuiApplication> watched;
    if (watched != qGuiApp) {
        heights.clear();
        watched = qGuiApp;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { heights.clear(); });
    }
    QString face = Font.Name;
    face += QChar(char16_t(Font.Height));
    face += QChar(char16_t(Font.Style.toInt()));
    const auto found = heights.constFind(face);
    if (found != heights.constEnd())
        return *found;
    const int height = QFontMetrics(ToQFont(Font)).height();
    heights.insert(face, height);
    return height;
}
