#pragma once

// Frame information of one image: the frames of a GIF (with their delays)
// or the pages of a TIFF.
#include "platform/gdiplus/GdiPlusTypes.h"

#include <QList>
#include <cstdint>

class cGDIpMultiImage final {
public:
    // Frames (GIF) or pages (TIFF).
    [[nodiscard]] std::int32_t Count() const { return m_lngCount; }

    // Type 2 (GIF) and 8 (TIFF) read the frames of the image handle in
    // `handleOrCount`; any other type takes `handleOrCount` as the count.
    void InitFrameInfo(std::int32_t handleOrCount, std::int32_t imageType);

    [[nodiscard]] bool Animated() const { return m_blnAnimated; }
    // Count + 1 delays in milliseconds; the last one is always 10.
    [[nodiscard]] const QList<std::int32_t>& Delays() const { return m_lngDelays; }

private:
    std::int32_t m_lngCount = 0;
    platform::gdiplus::GpImage m_hImage{};
    platform::gdiplus::GUID m_dimension;
    bool m_blnAnimated = false;
    QList<std::int32_t> m_lngDelays;
};
