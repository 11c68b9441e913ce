#pragma once

#include <QColor>
#include <cstdint>

// OLE colours as the system's code stores them: 0x00BBGGRR (red in the low
// byte), or, with the top bit set, a system colour named by its index in the
// low byte. Stand-in controls use -1 (0xFFFFFFFF) for "no colour set".
namespace platform::ui {

using OleColor = std::uint32_t;

inline constexpr OleColor OleColorNone = 0xFFFFFFFFu;
inline constexpr OleColor SystemColorFlag = 0x80000000u;

// System colour indices the controls name as defaults.
namespace SystemColor {
inline constexpr OleColor ButtonFace = SystemColorFlag | 15;
inline constexpr OleColor ButtonShadow = SystemColorFlag | 16;
inline constexpr OleColor ButtonText = SystemColorFlag | 18;
inline constexpr OleColor HighlightText = SystemColorFlag | 14;
} // namespace SystemColor

[[nodiscard]] constexpr OleColor OleRGB(int r, int g, int b) {
    return OleColor(r & 0xFF) | (OleColor(g & 0xFF) << 8) | (OleColor(b & 0xFF) << 16);
}

[[nodiscard]] constexpr bool isSystemColor(OleColor c) {
    return (c & SystemColorFlag) != 0 && c != OleColorNone;
}

// The colour an OLE colour stands for: plain values give their red, green and
// blue bytes; system colours are taken from the desktop theme's palette
// (QApplication's palette), so they follow the user's light or dark theme.
// OleColorNone gives an invalid QColor.
[[nodiscard]] QColor toQColor(OleColor c);

// The OLE form of a colour (alpha dropped).
[[nodiscard]] OleColor fromQColor(const QColor& c);

} // namespace platform::ui
