/*
 * Looks up the colour for a role and a theme in one fixed table, and gives it as a QColor or as
 * its name in capitals.
 */
#include "mainwindow/themecolours.h"

#include <array>

namespace {

struct Pair
{
    QRgb light;
    QRgb dark;
};

// The enum value is the index, so rows must keep ThemeColour's order: Warning is 2 and finds the
// third row.
constexpr std::array<Pair, 9> kColours = {{
    {0x3C3C3C, 0xC8C8C8}, // Neutral
    {0x007800, 0x66BB6A}, // Right
    {0xB40000, 0xFF6B6B}, // Warning
    {0x666666, 0xA0A0A0}, // Waiting
    {0x2E7D32, 0x66BB6A}, // GoodTuning
    {0x2E7D32, 0x388E3C}, // StartIdle
    {0x1B5E20, 0x43A047}, // StartIdleHover
    {0xC62828, 0xD32F2F}, // StartRunning
    {0xB71C1C, 0xE53935}, // StartRunningHover
}};

} // namespace

QColor themeColour(ThemeColour role, ColourTheme theme)
{
    const Pair& pair = kColours[static_cast<std::size_t>(role)];
    // fromRgb() ignores the alpha byte, zero throughout the table, and gives an opaque colour.
    return QColor::fromRgb(theme == ColourTheme::Dark ? pair.dark : pair.light);
}

QString themeColourName(ThemeColour role, ColourTheme theme)
{
    return themeColour(role, theme).name(QColor::HexRgb).toUpper();
}
