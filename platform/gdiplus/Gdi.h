#pragma once

// The GDI calls of the image check: the screen device context (96 dots per
// inch), memory device contexts, and device-independent bitmap sections
// whose bits the caller writes directly.
#include <cstdint>

namespace platform::gdiplus {

enum class HDC : std::int32_t {};
enum class HBITMAP : std::int32_t {};
enum class HWND : std::int32_t {};

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: bottom row first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256] = {};
};

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_BITFIELDS = 3;
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// The screen's device context; GetDC with no window gives it.
[[nodiscard]] HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
[[nodiscard]] HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
[[nodiscard]] int GetDeviceCaps(HDC dc, int index);

// A section of 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed (16 and
// 32 bits also with bit fields). Rows are ((bits × width + 31) & ~31) / 8
// bytes; `*bits` points at the first stored row. No section (and `*bits`
// null) for other forms, a size beyond the decode limit or no memory.
[[nodiscard]] HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, std::uint32_t usage, void** bits,
                                       void* section, std::uint32_t offset);
// Selects a section into a memory device context; answers the previous one.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
bool DeleteObject(HBITMAP bitmap);

} // namespace platform::gdiplus
