#pragma once

// A large camera-like JPEG for the benchmarks: a gradient with a little noise,
// so it compresses like a photo and not like a flat picture. The seed makes
// the pixels of one benchmark differ from another's.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// One such photo under `count` names in the folder ("IMG_0000" and on, with
// this extension), each with its own bytes after the end marker, so a photo
// set that tells files apart by content takes every one of them. Files left by
// an earlier run are kept; a file that cannot be written ends the benchmark.
inline QStringList makePhotos(const QString& folder, int count, const QString& extension, int width,
                              int height, std::uint32_t seed, const QByteArray& tailSuffix = {}) {
    QDir().mkpath(folder);
    QStringList paths;
    QByteArray jpeg;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1").arg(i, 4, 10, QLatin1Char('0')) + extension;
        const QByteArray tail = QByteArray::number(i).rightJustified(8, '0') + tailSuffix;
        QFile f(path);
        if (!(f.exists() && f.size() > qint64(tail.size()))) {
            if (jpeg.isEmpty()) {
                jpeg = makeJpeg(width, height, seed);
            }
            if (!f.open(QIODevice::WriteOnly) || f.write(jpeg + tail) != jpeg.size() + tail.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
        }
        paths.append(path);
    }
    return paths;
}

} // namespace bench
