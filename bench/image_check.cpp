// image_check_jpeg: LoadPicture_FileName of a 6000 × 4000 JPEG (quality 92)
// against `djpeg -outfile /dev/null` on the same file, in alternating rounds
// (bench/Rounds.h); each load includes the image object's release, as each
// djpeg run includes its exit. The peak memory of one load is measured in a
// child process of its own, so that it is not mixed with the making of the
// input.
//
// image_check_large_file_memory: the same load of a 1 GiB file that holds
// that JPEG at its start (the rest a hole: a sparse file, made in a
// temporary folder and deleted afterwards); its peak memory divided by the
// decoded frame, which a file's size must not raise.
#include "bench/Rounds.h"
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Rounds = 9;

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

bool loadOnce(const QString& path, const std::shared_ptr<cGDIpToken>& token) {
    auto image = std::make_unique<cGDIpImage>();
    return image->LoadPicture_FileName(path, token, true) && image->ImageType() == cGDIpImage::TypeJpeg;
}

// Child: loads the file once; prints the peak memory the load added.
int loadChild(const QString& path) {
    auto token = std::make_shared<cGDIpToken>();
    const long before = statusKb("VmRSS");
    if (!loadOnce(path, token)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    std::printf("%ld\n", statusKb("VmHWM") - before);
    return 0;
}

// The peak memory, in MB, that one load of the file adds, measured in a
// child process of its own.
double peakOfLoadMb(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
    child.waitForFinished(-1);
    bool ok = false;
    const double peakMb = child.readAllStandardOutput().trimmed().toDouble(&ok) / 1024.0;
    if (child.exitCode() != 0 || !ok) {
        std::fprintf(stderr, "load child failed\n");
        std::exit(1);
    }
    return peakMb;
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
    auto token = std::make_shared<cGDIpToken>();
    const bench::Comparison c = bench::compare(
        Rounds,
        [&] {
            if (!loadOnce(input, token)) {
                std::fprintf(stderr, "load failed\n");
                std::exit(1);
            }
        },
        [&] {
            if (QProcess::execute(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), input}) !=
                0) {
                std::fprintf(stderr, "djpeg failed\n");
                std::exit(1);
            }
        });
    bench::print("image_check_jpeg", "djpeg", c);

    const double decodedMb = double(Width) * Height * 4 / (1024.0 * 1024.0);
    const double peakMb = peakOfLoadMb(input);
    std::printf("image_check_jpeg_memory: peak=%.0fMB decoded=%.0fMB ratio=%.2f (decoded: 32-bit pixels)\n",
                peakMb, decodedMb, peakMb / decodedMb);

    QTemporaryDir largeDir(work + QStringLiteral("/image_check-XXXXXX"));
    const QString large = largeDir.filePath(QStringLiteral("large.jpg"));
    if (!largeDir.isValid() || !QFile::copy(input, large) || !QFile::resize(large, qint64(1) << 30)) {
        std::fprintf(stderr, "cannot make the 1 GiB file\n");
        return 1;
    }
    const double largePeakMb = peakOfLoadMb(large);
    largeDir.remove();
    std::printf("image_check_large_file_memory: peak=%.0fMB decoded=%.0fMB ratio=%.2f (a 1 GiB file with the "
                "JPEG at its start; goal: at most 1.2)\n",
                largePeakMb, decodedMb, largePeakMb / decodedMb);
    return 0;
}
