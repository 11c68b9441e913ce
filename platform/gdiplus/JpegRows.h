#pragma once

// JPEG decoding with libjpeg-turbo straight into rows the caller owns: 24-bit
// rows in blue, green, red order (the rows of a 24-bit device-independent
// bitmap) or 8-bit grey rows, so no repacking or copying follows the decode.
// Private to the layer.
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace platform::gdiplus::detail {

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false;     // one component: 8-bit grey rows
    int dotsPerMeterX = 0; // 0: the file gives no physical resolution
    int dotsPerMeterY = 0;
};

// The header of a baseline or progressive JPEG in YCbCr, RGB or grey; no
// value when libjpeg cannot read it, or for a colour space (CMYK, YCCK) the
// layer leaves to Qt's decoder. Takes no pixel memory.
[[nodiscard]] std::optional<JpegHeader> readJpegHeader(QByteArrayView data);

// Decodes the image whose header is `header` into height rows of `stride`
// bytes from `rows` (width × 3 bytes a row in colour, width in grey). A damaged
// or cut-off stream is decoded as far as it goes, the rest grey, as Qt's
// decoder does; false when libjpeg gives up (then the rows are undefined).
// libjpeg's own memory is bounded by memoryLimit bytes and the scans of a
// progressive file by a fixed count, so a hostile file cannot take more.
[[nodiscard]] bool decodeJpegRows(QByteArrayView data, const JpegHeader& header, uchar* rows,
                                  qsizetype stride, qint64 memoryLimit);

} // namespace platform::gdiplus::detail
