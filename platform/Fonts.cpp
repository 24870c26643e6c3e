#include "Fonts.h"

QFont LayoutFont(const QString &Face, int Height)
{
    Q_ASSERT(Height < 0);
    QFont Font(Face);
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(-Height);
    return Font;
}
