#include "Fonts.h"

QFont LayoutFont(const QString &Face, int Height)
{
    Q_ASSERT(Height < 0);
    QFont font(Face);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(-Height);
    return font;
}
