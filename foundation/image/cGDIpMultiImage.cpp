/*
 * Finds out how many frames or pages an image has and, for a GIF, how long each frame lasts. One
 * call resets the earlier state, counts through GDI+ or takes the count as given, then fills the
 * delays. If the delays cannot be read, they stay 0 and the count still holds.
 */
#include "foundation/image/cGDIpMultiImage.h"

#include "platform/gdiplus/GdiPlus.h"

#include <memory>

namespace gdip = platform::gdiplus;

void cGDIpMultiImage::InitFrameInfo(std::int32_t handleOrCount, std::int32_t imageType) {
    m_lngDelays.clear();
    m_blnAnimated = false;
    if (imageType == 2 || imageType == 8) {
        m_hImage = gdip::GpImage{handleOrCount};
        m_dimension = imageType == 2 ? gdip::FrameDimensionTime : gdip::FrameDimensionPage;
        std::uint32_t count = 0;
        if (gdip::GdipImageGetFrameCount(m_hImage, &m_dimension, &count) != gdip::Ok) {
            count = 0;
        }
        // The cap leaves room for the extra entry, as Count + 1 must still fit 32 bits.
        m_lngCount = static_cast<std::int32_t>(std::min<std::uint32_t>(count, INT32_MAX - 1));
    } else {
        m_lngCount = handleOrCount;
        return;
    }
    if (imageType != 2) {
        return;
    }
    m_blnAnimated = true;
    m_lngDelays.fill(0, static_cast<qsizetype>(m_lngCount) + 1);
    m_lngDelays[m_lngCount] = 10;
    std::uint32_t size = 0;
    if (gdip::GdipGetPropertyItemSize(m_hImage, gdip::PropertyTagFrameDelay, &size) != gdip::Ok ||
        size < sizeof(gdip::PropertyItem)) {
        return;
    }
    // Property buffers hold the item followed by its values.
    auto buffer = std::make_unique<std::uint64_t[]>((size + 7) / 8);
    auto* item = reinterpret_cast<gdip::PropertyItem*>(buffer.get());
    if (gdip::GdipGetPropertyItem(m_hImage, gdip::PropertyTagFrameDelay, size, item) != gdip::Ok) {
        return;
    }
    if (item->type != gdip::PropertyTagTypeLong ||
        item->length != 4u * static_cast<std::uint32_t>(m_lngCount)) {
        return;
    }
    const auto* values = static_cast<const unsigned char*>(item->value);
    for (std::int32_t i = 0; i < m_lngCount; ++i) {
        // GIF delays are in hundredths of a second, so 5 becomes 50 ms. Only the low 16 bits
        // count, which keeps the product at 655350 or less.
        const std::uint32_t low16 = values[4 * i] | (values[4 * i + 1] << 8);
        m_lngDelays[i] = static_cast<std::int32_t>(low16) * 10;
    }
}
