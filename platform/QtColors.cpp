/*
 * Turns a TColor into a QColor in one of two ways: a system colour is looked up as a palette role,
 * and anything else is split into its bytes.
 */
#include "QtColors.h"

#include <QPalette>

QColor ResolveColor(TColor Color, const QPalette &Palette)
{
    if ((Color & clSystemColor) == clSystemColor) {
        switch (Color) {
        case clWindow: return Palette.color(QPalette::Base);
        case clWindowText: return Palette.color(QPalette::Text);
        case clBtnFace: return Palette.color(QPalette::Button);
        case clBtnText: return Palette.color(QPalette::ButtonText);
        case clHighlight: return Palette.color(QPalette::Highlight);
        case clHighlightText: return Palette.color(QPalette::HighlightedText);
        // The one role read from the Disabled group; the others follow the palette's current
        // group.
        case clGrayText: return Palette.color(QPalette::Disabled, QPalette::Text);
        case clMenuText:
        case clCaptionText:
        case clInactiveCaptionText:
        case clWindowFrame: return Palette.color(QPalette::WindowText);
        case clInfoBk: return Palette.color(QPalette::ToolTipBase);
        case clInfoText: return Palette.color(QPalette::ToolTipText);
        case clBtnShadow: return Palette.color(QPalette::Dark);
        case clBtnHighlight: return Palette.color(QPalette::Light);
        case cl3DDkShadow: return Palette.color(QPalette::Shadow);
        case cl3DLight: return Palette.color(QPalette::Midlight);
        // A system colour without a case ends here, so its index is never read as red, green and
        // blue below.
        default: return Palette.color(QPalette::Window);
        }
    }
    const auto c = static_cast<std::uint32_t>(Color);
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the third byte
    // are ignored.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
