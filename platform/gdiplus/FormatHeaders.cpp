/*
 * Recognises image containers by their first bytes and pulls out header facts by hand: metafile
 * bounds and resolution, GIF frames and delays, BMP bit depth. Multi-byte values are assembled
 * from single bytes in little-endian order, so neither host byte order nor alignment matters.
 * Those readers test no bounds themselves; has() must have covered the range first. The functions
 * keep no state between calls, and each parser checks its own lengths rather than relying on
 * sniffFormat having run.
 */
#include "platform/gdiplus/FormatHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::gdiplus::detail {

namespace {

// Written as at <= size - n because at + n could overflow; with n larger than the data the right
// side is negative and the test fails.
bool has(QByteArrayView d, qsizetype at, qsizetype n) {
    return at >= 0 && n >= 0 && at <= d.size() - n;
}

// The cast to an unsigned byte comes before widening; otherwise 0xFF could sign-extend and spoil
// the values u16 and u32 build with OR.
std::uint32_t u8(QByteArrayView d, qsizetype at) {
    return static_cast<std::uint8_t>(d[at]);
}
std::uint32_t u16(QByteArrayView d, qsizetype at) {
    return u8(d, at) | (u8(d, at + 1) << 8);
}
std::uint32_t u32(QByteArrayView d, qsizetype at) {
    return u16(d, at) | (u16(d, at + 2) << 16);
}
std::int32_t i32(QByteArrayView d, qsizetype at) {
    return static_cast<std::int32_t>(u32(d, at));
}
std::int16_t i16(QByteArrayView d, qsizetype at) {
    return static_cast<std::int16_t>(u16(d, at));
}

// The length is passed explicitly because some signatures contain NUL bytes, where a C string
// comparison would stop early.
bool startsWith(QByteArrayView d, const char* magic, qsizetype n) {
    return d.size() >= n && std::memcmp(d.data(), magic, static_cast<std::size_t>(n)) == 0;
}

} // namespace

FileFormat sniffFormat(QByteArrayView d) {
    if (startsWith(d, "\x89PNG\r\n\x1a\n", 8)) {
        return FileFormat::Png;
    }
    if (startsWith(d, "\xff\xd8\xff", 3)) {
        return FileFormat::Jpeg;
    }
    if (startsWith(d, "GIF87a", 6) || startsWith(d, "GIF89a", 6)) {
        return FileFormat::Gif;
    }
    if (startsWith(d, "BM", 2) && d.size() >= 26) {
        return FileFormat::Bmp;
    }
    if (startsWith(d, "II*\0", 4) || startsWith(d, "MM\0*", 4)) {
        return FileFormat::Tiff;
    }
    if (startsWith(d, "\0\0\1\0", 4) && d.size() >= 6) {
        return FileFormat::Icon;
    }
    if (startsWith(d, "\xd7\xcd\xc6\x9a", 4)) {
        return FileFormat::Wmf;
    }
    if (has(d, 0, 88) && u32(d, 0) == 1 && u32(d, 40) == 0x464D4520) {
        return FileFormat::Emf;
    }
    return FileFormat::Unknown;
}

std::optional<MetafileHeader> readEmfHeader(QByteArrayView d) {
    // The length test must stay first: short-circuiting keeps the following reads inside the data.
    if (!has(d, 0, 88) || u32(d, 0) != 1 || u32(d, 40) != 0x464D4520 || u32(d, 4) < 88) {
        return std::nullopt;
    }
    // rclFrame at 24 in 0.01 mm; szlDevice at 72 in pixels; szlMillimeters at 80.
    const double frameLeft = i32(d, 24), frameTop = i32(d, 28), frameRight = i32(d, 32),
                 frameBottom = i32(d, 36);
    const double devX = i32(d, 72), devY = i32(d, 76), mmX = i32(d, 80), mmY = i32(d, 84);
    MetafileHeader h;
    // Pixels over millimetres, times 25.4 mm per inch: 1920 pixels across 508 mm give 96 dpi. A
    // zero or negative size gives 0, which also avoids dividing by zero and makes the bounds on
    // that axis 0.
    h.dpiX = (devX > 0 && mmX > 0) ? static_cast<REAL>(devX * 25.4 / mmX) : 0;
    h.dpiY = (devY > 0 && mmY > 0) ? static_cast<REAL>(devY * 25.4 / mmY) : 0;
    // An inch is 2540 units of 0.01 mm, so at 96 dpi a frame 5080 units wide becomes 192 pixels.
    const double toPixelX = h.dpiX / 2540.0, toPixelY = h.dpiY / 2540.0;
    h.bounds.X = static_cast<REAL>(frameLeft * toPixelX);
    h.bounds.Y = static_cast<REAL>(frameTop * toPixelY);
    h.bounds.Width = static_cast<REAL>((frameRight - frameLeft) * toPixelX);
    h.bounds.Height = static_cast<REAL>((frameBottom - frameTop) * toPixelY);
    if (h.bounds.Width < 0 || h.bounds.Height < 0) {
        return std::nullopt;
    }
    return h;
}

std::optional<MetafileHeader> readWmfHeader(QByteArrayView d) {
    // Placeable header: key, handle, box (left, top, right, bottom), units
    // per inch, reserved, checksum; then the standard 18-byte header.
    if (!has(d, 0, 22 + 18) || u32(d, 0) != 0x9AC6CDD7) {
        return std::nullopt;
    }
    const int left = i16(d, 6), top = i16(d, 8), right = i16(d, 10), bottom = i16(d, 12);
    const int inch = static_cast<int>(u16(d, 14));
    const std::uint32_t type = u16(d, 22), headerWords = u16(d, 24);
    if ((type != 1 && type != 2) || headerWords != 9 || right < left || bottom < top) {
        return std::nullopt;
    }
    MetafileHeader h;
    // Units per inch serve as the resolution, so one box unit counts as one pixel and the box
    // needs no scaling.
    h.dpiX = static_cast<REAL>(inch);
    h.dpiY = static_cast<REAL>(inch);
    h.bounds = RectF{static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                     static_cast<REAL>(bottom - top)};
    return h;
}

GifFrames readGifFrames(QByteArrayView d) {
    GifFrames frames;
    if (!has(d, 0, 13)) {
        return frames;
    }
    qsizetype at = 13;
    const std::uint32_t screenFlags = u8(d, 10);
    if (screenFlags & 0x80) {
        // The low three bits give the table size: 7 means 2 << 7 = 256 colours of three bytes, 768
        // in all. The jump may pass the end of the data; the next has() then fails.
        at += 3 * (qsizetype(2) << (screenFlags & 7));
    }
    // Skips a chain of sub-blocks; false when it runs past the data.
    auto skipSubBlocks = [&](qsizetype& p) {
        // Each sub-block is a length byte and that many bytes, and a zero length ends the chain:
        // 02 AA BB 00 moves p by four.
        while (true) {
            if (!has(d, p, 1)) {
                return false;
            }
            const qsizetype n = u8(d, p);
            p += 1;
            if (n == 0) {
                return true;
            }
            if (!has(d, p, n)) {
                return false;
            }
            p += n;
        }
    };
    std::uint32_t pendingDelay = 0;
    while (has(d, at, 1)) {
        const std::uint32_t introducer = u8(d, at);
        if (introducer == 0x3B) {
            break;
        }
        if (introducer == 0x21) {
            if (!has(d, at, 2)) {
                break;
            }
            const std::uint32_t label = u8(d, at + 1);
            at += 2;
            if (label == 0xF9 && has(d, at, 5) && u8(d, at) == 4) {
                // The delay is held until the next complete image takes it. The position is left
                // on the block's length byte, so skipSubBlocks can pass over this extension like
                // the others.
                pendingDelay = u16(d, at + 2);
            }
            if (!skipSubBlocks(at)) {
                break;
            }
        } else if (introducer == 0x2C) {
            if (!has(d, at, 10)) {
                break;
            }
            const std::uint32_t flags = u8(d, at + 9);
            at += 10;
            if (flags & 0x80) {
                at += 3 * (qsizetype(2) << (flags & 7));
            }
            at += 1; // LZW minimum code size
            if (!skipSubBlocks(at)) {
                break;
            }
            // Reached only after the image's whole chain was skipped, so count and delays grow
            // together; an image without a delay of its own records 0.
            ++frames.count;
            frames.delays.push_back(pendingDelay);
            pendingDelay = 0;
        } else {
            break;
        }
    }
    // At the trailer, the extra one steps past it. The minimum keeps the result within the data
    // when a colour table jump went beyond it.
    frames.end = std::min(d.size(), at + 1);
    return frames;
}

// The field lies 14 bytes into the info header, which follows a 14-byte file header. sniffFormat
// accepts a BMP from 26 bytes, so one of 26 to 29 bytes yields 0 here.
int bmpBitCount(QByteArrayView d) {
    return has(d, 0, 30) ? static_cast<int>(u16(d, 28)) : 0;
}

} // namespace platform::gdiplus::detail
