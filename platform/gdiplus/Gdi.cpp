/*
 * Keeps device contexts and bitmap sections as entries in the shared tables dcs() and sections(),
 * and hands out their numbers as handles. A section owns its pixel rows and gives their address to
 * the caller, who fills them directly; GdiPlus.cpp later makes bitmaps from the section or paints
 * on it through a context that has it selected. Screen and memory contexts share one table and are
 * told apart by a flag, which decides which call may release them. Failures come back as zero
 * handles, zero or false.
 */
#include "platform/gdiplus/Gdi.h"

#include "platform/gdiplus/ImageObjects.h"

#include <new>

namespace platform::gdiplus {

using namespace detail;

namespace {
// The layer works in logical pixels of 1/96 inch, as Qt's device-independent
// pixels are.
constexpr int ScreenDpi = 96;
} // namespace

// Each call adds an entry of its own, to be given back through ReleaseDC, since DeleteDC refuses
// screen contexts.
HDC GetDC(HWND /*window*/) {
    auto dc = std::make_unique<DcObject>();
    dc->screen = true;
    return HDC{dcs().add(std::move(dc))};
}

int ReleaseDC(HWND /*window*/, HDC dc) {
    DcObject* o = dcs().find(static_cast<std::int32_t>(dc));
    if (!o || !o->screen) {
        return 0;
    }
    dcs().remove(static_cast<std::int32_t>(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC /*dc*/) {
    return HDC{dcs().add(std::make_unique<DcObject>())};
}

bool DeleteDC(HDC dc) {
    DcObject* o = dcs().find(static_cast<std::int32_t>(dc));
    if (!o || o->screen) {
        return false;
    }
    return dcs().remove(static_cast<std::int32_t>(dc));
}

int GetDeviceCaps(HDC dc, int index) {
    if (!dcs().find(static_cast<std::int32_t>(dc))) {
        return 0;
    }
    return (index == LOGPIXELSX || index == LOGPIXELSY) ? ScreenDpi : 0;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, std::uint32_t usage, void** bits, void* /*section*/,
                         std::uint32_t /*offset*/) {
    // Cleared before any check, so each failing path below leaves the caller with a null pointer.
    if (bits) {
        *bits = nullptr;
    }
    if (!info || !bits || usage != DIB_RGB_COLORS || !dcs().find(static_cast<std::int32_t>(dc))) {
        return HBITMAP{};
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    const bool fields = h.biCompression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32);
    // INT32_MIN is refused because its positive counterpart does not fit the int height used
    // below.
    if (h.biSize < 40 || h.biPlanes != 1 || h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
        (h.biCompression != BI_RGB && !fields)) {
        return HBITMAP{};
    }
    const qint64 width = h.biWidth;
    const qint64 height = h.biHeight < 0 ? -qint64(h.biHeight) : qint64(h.biHeight);
    if (!withinDecodeLimit(width, height)) {
        return HBITMAP{};
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, rounded up to 128, so 16
    // bytes.
    const qint64 stride = ((bitCount * width + 31) & ~qint64(31)) / 8;
    QImage::Format format;
    qint64 storageWidth = width;
    switch (bitCount) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4: // stored as bytes; unpacked when a bitmap is made from it
        format = QImage::Format_Indexed8;
        // Qt has no 4-bit format, so one stored "pixel" is a byte holding two real ones, and the
        // image is as wide as the row is long: 10 pixels give a width of 8.
        storageWidth = stride;
        break;
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 16:
        format = QImage::Format_RGB555;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_ARGB32;
        break;
    default:
        return HBITMAP{};
    }
    auto s = std::make_unique<SectionObject>();
    bool zeroed = false;
    try {
        s->pixels = allocatePixels(static_cast<int>(storageWidth), static_cast<int>(height), format, &zeroed);
    } catch (const std::bad_alloc&) {
        return HBITMAP{};
    }
    // The caller addresses rows by the stride formula, so an image laid out differently would be
    // written in the wrong places.
    if (s->pixels.isNull() || s->pixels.bytesPerLine() != stride) {
        return HBITMAP{};
    }
    if (!zeroed) {
        s->pixels.fill(0);
    }
    if (bitCount <= 8) {
        const int colours = 1 << bitCount;
        QList<QRgb> table(colours);
        for (int i = 0; i < colours; ++i) {
            const RGBQUAD& q = info->bmiColors[i];
            table[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        s->pixels.setColorTable(table);
    }
    // The true size is kept apart from the image, whose own width is in bytes for 4-bit sections.
    s->bitCount = bitCount;
    s->topDown = h.biHeight < 0;
    s->width = static_cast<int>(width);
    s->height = static_cast<int>(height);
    *bits = s->pixels.bits();
    // Only the pointer to the section moves into the table, so the address just handed out stays
    // valid.
    return HBITMAP{sections().add(std::move(s))};
}

// The new handle is stored unchecked; painting looks it up later. A screen context takes no
// selection.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    DcObject* o = dcs().find(static_cast<std::int32_t>(dc));
    if (!o || o->screen) {
        return HBITMAP{};
    }
    const std::int32_t previous = o->selected;
    o->selected = static_cast<std::int32_t>(bitmap);
    return HBITMAP{previous};
}

// Bitmaps that still share the section's rows keep them alive through Qt's reference count.
bool DeleteObject(HBITMAP bitmap) {
    return sections().remove(static_cast<std::int32_t>(bitmap));
}

} // namespace platform::gdiplus
