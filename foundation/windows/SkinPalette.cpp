#include "foundation/windows/SkinPalette.h"

#include <array>

namespace SkinPalette {
namespace {

QColor rgb(unsigned value, int alpha = 255) {
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, alpha);
}

// The dark skins keep white text at a contrast of at least 4.3 against the
// lightest part of their gradient; every push button is a light face with the
// skin's own dark shade for its caption and outline, which reads on all of them.
const std::array<Skin, SkinCount>& skins() {
    static const std::array<Skin, SkinCount> all{{
        {QStringLiteral("Classic Grey"), rgb(0xF7F7F7), rgb(0xD9D9D9), rgb(0xC10606), rgb(0x5B5B5B),
         rgb(0x5B5B5B), rgb(0xC10606), rgb(0xFFFFFF, 150), rgb(0xB5B5B5, 160), rgb(0xFFFFFF), rgb(0xE2E2E2),
         rgb(0xFFF1F1), rgb(0xD2D2D2), rgb(0x8C8C8C), rgb(0x4A4A4A)},
        {QStringLiteral("Blue"), rgb(0x2F6DB5), rgb(0x163A6B), rgb(0xFFFFFF), rgb(0xD8E6F6), rgb(0xFFFFFF),
         rgb(0xC10606), rgb(0x000000, 46), rgb(0xFFFFFF, 60), rgb(0xFFFFFF), rgb(0xD5E3F4), rgb(0xEEF5FF),
         rgb(0xB6CCE8), rgb(0x0F2D55), rgb(0x163A6B)},
        {QStringLiteral("Red"), rgb(0xC42222), rgb(0x7A0404), rgb(0xFFFFFF), rgb(0xFADADA), rgb(0xFFFFFF),
         rgb(0xFFFFFF), rgb(0x000000, 46), rgb(0xFFFFFF, 60), rgb(0xFFFFFF), rgb(0xF4D6D6), rgb(0xFFF0F0),
         rgb(0xE8B9B9), rgb(0x5C0303), rgb(0x7A0404)},
        {QStringLiteral("Purple"), rgb(0x7E43A3), rgb(0x3F1A55), rgb(0xFFFFFF), rgb(0xE9DBF2), rgb(0xFFFFFF),
         rgb(0xC10606), rgb(0x000000, 46), rgb(0xFFFFFF, 60), rgb(0xFFFFFF), rgb(0xE5D7EE), rgb(0xF7F0FC),
         rgb(0xD2BDE0), rgb(0x2F1340), rgb(0x3F1A55)},
        {QStringLiteral("Green"), rgb(0x2E7D3A), rgb(0x134A1D), rgb(0xFFFFFF), rgb(0xDDF1E0), rgb(0xFFFFFF),
         rgb(0xC10606), rgb(0x000000, 46), rgb(0xFFFFFF, 60), rgb(0xFFFFFF), rgb(0xD6EBD9), rgb(0xEFF9F0),
         rgb(0xB9DBBE), rgb(0x0D3614), rgb(0x134A1D)},
        {QStringLiteral("Dark Grey"), rgb(0x555555), rgb(0x1F1F1F), rgb(0xFFFFFF), rgb(0xD0D0D0),
         rgb(0xFFFFFF), rgb(0xC10606), rgb(0x000000, 56), rgb(0xFFFFFF, 50), rgb(0xFFFFFF), rgb(0xDCDCDC),
         rgb(0xF4F4F4), rgb(0xC4C4C4), rgb(0x111111), rgb(0x2A2A2A)},
    }};
    return all;
}

} // namespace

const Skin& ForSkin(int skin) {
    return skins()[std::size_t(skin >= 0 && skin < SkinCount ? skin : 0)];
}

} // namespace SkinPalette
