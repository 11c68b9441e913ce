// image_check_jpeg: LoadPicture_FileName of a 6000 × 4000 JPEG (quality 92)
// against `djpeg -outfile /dev/null` on the same file, best of five runs
// each. The load runs in a child process of its own so that its peak memory
// (VmHWM) is not mixed with the making of the input.
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Runs = 5;

// A kilobyte figure of /proc/self/status ("VmHWM", "VmRSS").
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// A photo-like picture: smooth gradients with fine texture, so the JPEG
// holds real detail.
void makeInput(const QString& path) {
    QImage picture(Width, Height, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            const int r = (x * 255 / Width + n) & 0xFF;
            const int g = (y * 255 / Height + n) & 0xFF;
            const int b = int(128 + 100 * std::sin((x + y) / 90.0)) + n;
            line[x] = qRgb(r, g, std::clamp(b, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    if (!writer.write(picture)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Child: loads the file Runs times; prints the best time and the peak
// memory the first load added.
int loadChild(const QString& path) {
    auto token = std::make_shared<cGDIpToken>();
    double best = 1e9;
    long before = 0, peak = 0;
    for (int i = 0; i < Runs; ++i) {
        auto image = std::make_unique<cGDIpImage>();
        if (i == 0) {
            before = statusKb("VmRSS");
        }
        QElapsedTimer t;
        t.start();
        const bool ok = image->LoadPicture_FileName(path, token, true);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        if (i == 0) {
            peak = statusKb("VmHWM") - before;
        }
        if (!ok || image->ImageType() != cGDIpImage::TypeJpeg) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
    }
    std::printf("%.6f %ld\n", best, peak);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--load")) {
        return loadChild(args[2]);
    }
    const QString work = qEnvironmentVariable("BENCH_WORK", QStringLiteral("/tmp"));
    const QString input = work + QStringLiteral("/image_check_6000x4000.jpg");
    makeInput(input);

    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg not found (Debian libjpeg-turbo-progs)\n");
        return 1;
    }
    double peer = 1e9;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        const int rc =
            QProcess::execute(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), input});
        peer = std::min(peer, t.nsecsElapsed() / 1e9);
        if (rc != 0) {
            std::fprintf(stderr, "djpeg failed\n");
            return 1;
        }
    }

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), input});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || figures.size() != 2) {
        std::fprintf(stderr, "load child failed\n");
        return 1;
    }
    const double ours = figures[0].toDouble();
    const double peakMb = figures[1].toDouble() / 1024.0;
    const double decodedMb = double(Width) * Height * 4 / (1024.0 * 1024.0);
    std::printf("image_check_jpeg: ours=%.3fs djpeg=%.3fs ratio=%.2f\n", ours, peer, ours / peer);
    std::printf("image_check_jpeg_memory: peak=%.0fMB decoded=%.0fMB ratio=%.2f (decoded: 32-bit pixels)\n",
                peakMb, decodedMb, peakMb / decodedMb);
    return 0;
}
