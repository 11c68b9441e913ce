#pragma once

// Container headers the decoder reads itself: the file format by its first
// bytes, metafile bounds and resolution, and the frames and delays of a GIF.
// Every read is checked against the data.
#include "platform/gdiplus/GdiPlusTypes.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace platform::gdiplus::detail {

enum class FileFormat { Unknown, Bmp, Gif, Jpeg, Png, Tiff, Icon, Emf, Wmf };

[[nodiscard]] FileFormat sniffFormat(QByteArrayView data);

struct MetafileHeader {
    RectF bounds; // pixels at the metafile's own resolution
    REAL dpiX = 0;
    REAL dpiY = 0;
};

// EMF: the header record's frame (0.01 mm) and reference device (pixels and
// millimetres) give the resolution; WMF: the placeable header's box and
// units per inch. A resolution the header cannot give is 0.
[[nodiscard]] std::optional<MetafileHeader> readEmfHeader(QByteArrayView data);
[[nodiscard]] std::optional<MetafileHeader> readWmfHeader(QByteArrayView data);

struct GifFrames {
    std::uint32_t count = 0;
    std::vector<std::uint32_t> delays; // hundredths of a second, one per frame
    qsizetype end = 0; // where the walk stopped: after the trailer, or at what it could not read
};

// Walks the blocks of a GIF; frames whose image data are cut off are not
// counted. What follows the end is no part of the GIF.
[[nodiscard]] GifFrames readGifFrames(QByteArrayView data);

// The bit count of a BMP file's info header, 0 when it cannot be read.
[[nodiscard]] int bmpBitCount(QByteArrayView data);

} // namespace platform::gdiplus::detail
