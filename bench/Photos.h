#pragma once

// A large camera-like JPEG for the benchmarks: a gradient with a little noise,
// so it compresses like a photo and not like a flat picture. The seed makes
// the pixels of one benchmark differ from another's.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdint>

namespace bench {

inline QByteArray makeJpeg(int width, int height, std::uint32_t seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::uint32_t noise = seed;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = qRgb((x / 24 + int(noise >> 29)) & 0xFF, (y / 16) & 0xFF, (x + y) / 40 & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(picture);
    return bytes;
}

} // namespace bench
