#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace support {

// Writes a 24-bit BMP of width × height pixels, black but for a red band
// across its middle tenth of rows, and gives its path. The black rows are a
// hole in the file (a sparse file), so a large picture costs little disk.
inline QString writeLargeBmp(const QString& path, int width, int height) {
    const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 pixels = stride * height;
    QByteArray header("BM");
    const auto le = [&header](qint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            header.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    le(54 + pixels, 4); // file size
    le(0, 4);
    le(54, 4); // where the rows start
    le(40, 4); // info header size
    le(width, 4);
    le(height, 4); // bottom-up rows
    le(1, 2);
    le(24, 2);
    le(0, 4); // not compressed
    le(pixels, 4);
    le(2835, 4); // 72 dots an inch
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(header) != header.size()) {
        return {};
    }
    QByteArray redRow(stride, '\0');
    for (int x = 0; x < width; ++x) {
        redRow[3 * x + 2] = char(0xFF); // blue, green, red
    }
    const int band = height / 10;
    f.seek(54 + stride * (height / 2 - band / 2));
    for (int y = 0; y < band; ++y) {
        f.write(redRow);
    }
    return f.resize(54 + pixels) ? path : QString();
}

} // namespace support
