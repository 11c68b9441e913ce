#pragma once

// Image files built byte by byte for the image check's tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <cstdint>

namespace fixtures {

inline void le16(QByteArray& b, std::uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void le32(QByteArray& b, std::uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// A 40-byte bitmap info header.
inline QByteArray infoHeader(std::int32_t width, std::int32_t height, int bits, std::uint32_t coloursUsed = 0,
                             std::uint32_t compression = 0) {
    QByteArray h;
    le32(h, 40);
    le32(h, std::uint32_t(width));
    le32(h, std::uint32_t(height));
    le16(h, 1);
    le16(h, std::uint32_t(bits));
    le32(h, compression);
    le32(h, 0);
    le32(h, 2835);
    le32(h, 2835);
    le32(h, coloursUsed);
    le32(h, 0);
    return h;
}

inline int stride(int bits, int width) {
    return ((bits * width + 31) & ~31) / 8;
}

// An icon directory entry's bitmap: header (height doubled), table, colour
// rows and mask rows, all bottom row first as given.
inline QByteArray iconBitmap(int width, int height, int bits, const QList<std::uint32_t>& table,
                             const QByteArray& colourRows, const QByteArray& maskRows) {
    QByteArray e = infoHeader(width, 2 * height, bits, std::uint32_t(table.size()));
    for (std::uint32_t c : table) {
        le32(e, c); // 0x00RRGGBB is stored blue, green, red, 0
    }
    e += colourRows;
    e += maskRows;
    return e;
}

// An ICO (type 1) or CUR (type 2) file holding the given entries.
inline QByteArray iconFile(const QList<QByteArray>& entries, int type = 1) {
    QByteArray f;
    le16(f, 0);
    le16(f, std::uint32_t(type));
    le16(f, std::uint32_t(entries.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (const QByteArray& e : entries) {
        f.append(char(16)); // the directory's size bytes are not used
        f.append(char(16));
        f.append(char(0));
        f.append(char(0));
        le16(f, 1);
        le16(f, 32);
        le32(f, std::uint32_t(e.size()));
        le32(f, offset);
        offset += std::uint32_t(e.size());
    }
    for (const QByteArray& e : entries) {
        f += e;
    }
    return f;
}

// A 32-bit BMP whose rows (blue, green, red, alpha) are given as stored.
inline QByteArray bmp32(int width, int height, const QByteArray& rows) {
    QByteArray f("BM");
    le32(f, std::uint32_t(14 + 40 + rows.size()));
    le32(f, 0);
    le32(f, 14 + 40);
    f += infoHeader(width, height, 32);
    f += rows;
    return f;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A GIF of 1×1 frames with the given delays (hundredths of a second).
inline QByteArray gif(const QList<int>& delays) {
    QByteArray f("GIF89a");
    le16(f, 1);
    le16(f, 1);
    f.append(char(0x80)); // global table of 2 entries
    f.append(char(0));
    f.append(char(0));
    f.append(QByteArray("\xff\x00\x00\x00\x00\xff", 6)); // red, blue
    for (int delay : delays) {
        f.append(QByteArray("\x21\xf9\x04\x00", 4));
        le16(f, std::uint32_t(delay));
        f.append(QByteArray("\x00\x00", 2));
        f.append(char(0x2C));
        le16(f, 0);
        le16(f, 0);
        le16(f, 1);
        le16(f, 1);
        f.append(char(0));
        f.append(QByteArray("\x02\x02\x44\x01\x00", 5)); // clear, index 0, end
    }
    f.append(char(0x3B));
    return f;
}

// An EMF header record for a picture one inch square on a reference device
// of 1024 × 768 pixels and 320 × 240 mm, then the end record.
inline QByteArray emf(std::int32_t millimetresHigh = 240) {
    QByteArray f;
    le32(f, 1);
    le32(f, 88);
    for (std::uint32_t v : {0u, 0u, 81u, 81u}) { // bounds, device units
        le32(f, v);
    }
    for (std::uint32_t v : {0u, 0u, 2540u, 2540u}) { // frame, 0.01 mm
        le32(f, v);
    }
    le32(f, 0x464D4520);
    le32(f, 0x10000);
    le32(f, 88 + 20);
    le32(f, 2);
    le16(f, 1);
    le16(f, 0);
    le32(f, 0);
    le32(f, 0);
    le32(f, 0);
    le32(f, 1024);
    le32(f, 768);
    le32(f, 320);
    le32(f, std::uint32_t(millimetresHigh));
    le32(f, 14); // end of file
    le32(f, 20);
    le32(f, 0);
    le32(f, 16);
    le32(f, 20);
    return f;
}

// A placeable WMF of 1440 × 720 units at 1440 units per inch.
inline QByteArray wmf() {
    QByteArray f;
    le32(f, 0x9AC6CDD7);
    le16(f, 0);
    for (std::uint32_t v : {0u, 0u, 1440u, 720u}) {
        le16(f, v);
    }
    le16(f, 1440);
    le32(f, 0);
    le16(f, 0); // checksum, not checked
    le16(f, 1);
    le16(f, 9);
    le16(f, 0x300);
    le32(f, 9 + 3);
    le16(f, 0);
    le32(f, 3);
    le16(f, 0);
    le32(f, 3); // end record
    le16(f, 0);
    return f;
}

} // namespace fixtures

namespace fixtures {

inline std::uint32_t crc32(const QByteArray& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

// A real PNG whose header then claims another size (the chunk's check sum
// made to match), as a hostile file would.
inline QByteArray pngClaiming(std::uint32_t width, std::uint32_t height) {
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = encoded(small, "png");
    auto be32 = [](std::uint32_t v) {
        QByteArray b;
        for (int s = 24; s >= 0; s -= 8) {
            b.append(char((v >> s) & 0xFF));
        }
        return b;
    };
    png.replace(16, 4, be32(width));
    png.replace(20, 4, be32(height));
    png.replace(29, 4, be32(crc32(png.mid(12, 17))));
    return png;
}

} // namespace fixtures
