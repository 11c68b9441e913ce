// Zipping 100 large photos as memory files scaled to the upload size, as the
// Skype destination does: each photo is read, scaled and handed over in one
// piece while the archive is written, so the peak stays near one photo's
// decoded size whatever the number of photos.
#include "foundation/ProgramState.h"
#include "platform/ui/MessageBox.h"
#include "platform/zip/ZipArchive.h"
#include "shell/modMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Photos = 100;
constexpr int UploadSize = 1024;

// The process's peak resident size in kilobytes (VmHWM).
long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// Writes the archive of the photo given 100 times (a photo set of 100 such
// files reads the same bytes); empty photo: nothing but start-up.
int measure(const QString& photo, const QString& archive) {
    if (!photo.isEmpty()) {
        ProgramState.lngUploadSize = UploadSize;
        ProgramState.strResourcesPath = QFileInfo(archive).absolutePath() + QLatin1Char('/');
        platform::zip::ZipArchive zip;
        zip.SetProperty(100, archive);
        int next = 0;
        zip.QueryMemoryFile = [&](std::int32_t& tag, QString& name, bool& provided) {
            provided = next < Photos;
            tag = next++;
            name = QFileInfo(photo).fileName();
        };
        zip.ZippingMemoryFile = [&](std::int32_t, const QString&, QByteArray& data, bool& end) {
            data = modMain::GetResizedFileContent(photo);
            end = true;
        };
        if (zip.Zip() != platform::zip::ZipResult::Success) {
            return 1;
        }
    }
    std::printf("%ld\n", peakKilobytes());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::setMessageBoxPresenter([](const platform::ui::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        return 1;
    });
    if (argc > 3 && QByteArray(argv[1]) == "--measure-memory") {
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    const QString work =
        qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/zip_scaled_memory");
    QDir().mkpath(work);
    const QString input = work + QStringLiteral("/IMG_6000x4000.jpg");
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(30)) - 15;
            line[x] = qRgb(std::clamp(x / 24 + n, 0, 255), std::clamp(y / 16 + n, 0, 255),
                           std::clamp(90 + n, 0, 255));
        }
    }
    if (!img.save(input, "jpeg", 90)) {
        return 1;
    }
    img = QImage();

    auto childPeak = [&](const QString& photo, const QString& archive) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--measure-memory"), photo, archive});
        child.waitForFinished(-1);
        if (child.exitCode() != 0) {
            std::fprintf(stderr, "zipping failed\n");
            std::exit(1);
        }
        return child.readAllStandardOutput().trimmed().toLong();
    };
    const long zipping = childPeak(input, work + QStringLiteral("/scaled.zip"));
    const long started = childPeak(QString(), work + QStringLiteral("/none.zip"));
    const double grown = double(zipping - started) / 1024.0;
    const double decoded = 6000.0 * 4000.0 * 4 / (1024 * 1024);
    std::printf("zip_scaled_memory: ours=%.1fMB decoded_whole=%.1fMB ratio=%.2f\n", grown, decoded,
                grown / decoded);
    std::fflush(stdout);
    QDir(work).removeRecursively();
    return 0;
}
