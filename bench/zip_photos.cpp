// Archiving 100 JPEG photos of about 3 MB as the Zip destination does (disk
// files, the destination's settings) against Info-ZIP's zip on the same
// files: `zip -6 -j`, the usual command, and `zip -0 -j`, which only stores
// the bytes with their checksums, the floor of any writer. Each comparison
// in alternating rounds (bench/Rounds.h).
//
// zip_photos_with_failures: the same 100 photos as memory files, as the
// destination hands them over with an upload size, of which the last 50
// cannot be read (their bytes come back empty), against `zip -6 -j` of the
// 50 readable ones. Each photo must be asked for once.
#include "bench/Rounds.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr int Photos = 100;
constexpr int Distinct = 5;

void runTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("zip"), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "zip failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString work = qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/zip_photos");
    QDir().mkpath(work + QStringLiteral("/in"));
    QStringList files;
    // A few distinct photos, copied under 100 names: the archive writers
    // see 100 files of photo content either way.
    for (int i = 0; i < Photos; ++i) {
        const QString path = work + QStringLiteral("/in/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (i < Distinct) {
            QImage img(2600, 1950, QImage::Format_RGB32);
            QRandomGenerator rng(quint32(i + 1));
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const int n = int(rng.bounded(40)) - 20;
                    line[x] = qRgb(std::clamp(x / 12 + n + i * 9, 0, 255), std::clamp(y / 9 + n, 0, 255),
                                   std::clamp(128 + n, 0, 255));
                }
            }
            if (!img.save(path, "jpeg", 92)) {
                return 1;
            }
        } else if (!QFile::copy(files[i % Distinct], path)) {
            return 1;
        }
        files.append(path);
    }

    const QString ourArchive = work + QStringLiteral("/ours.zip");
    const QString theirArchive = work + QStringLiteral("/theirs.zip");
    const auto clear = [&] {
        QFile::remove(ourArchive);
        QFile::remove(theirArchive);
    };
    // The archive as the Zip destination writes it: no comment, always a new
    // file, stored or deflated by content, unique entry names, level 6.
    const auto configure = [&](platform::zip::ZipArchive& zip) {
        zip.SetProperty(300, QString());
        zip.SetProperty(100, ourArchive);
        zip.SetProperty(103, true);
        zip.SetProperty(102, 0);
        zip.SetProperty(313, true);
        zip.SetProperty(400, 6);
        zip.SetProperty(201, false);
    };
    const auto ours = [&] {
        platform::zip::ZipArchive zip;
        configure(zip);
        for (const QString& f : files) {
            zip.AddFile(f);
        }
        if (zip.Zip() != platform::zip::ZipResult::Success) {
            std::fprintf(stderr, "our archive failed\n");
            std::exit(1);
        }
    };
    const auto zipWith = [&](const QString& level) {
        return [&, level] {
            runTool(QStringList{QStringLiteral("-q"), level, QStringLiteral("-j"), theirArchive} + files);
        };
    };
    const QStringList readable = files.mid(0, Photos / 2);
    const auto oursWithFailures = [&] {
        platform::zip::ZipArchive zip;
        configure(zip);
        int next = 0;
        zip.QueryMemoryFile = [&](std::int32_t& tag, QString& name, bool& provided) {
            provided = next < files.size();
            if (provided) {
                tag = next;
                name = QFileInfo(files[next]).fileName();
                ++next;
            }
        };
        std::vector<int> asked(std::size_t(files.size()), 0);
        zip.ZippingMemoryFile = [&](std::int32_t tag, const QString&, QByteArray& data, bool& end) {
            ++asked[std::size_t(tag)];
            end = true;
            if (tag < readable.size()) {
                QFile f(files[tag]);
                if (f.open(QIODevice::ReadOnly)) {
                    data = f.readAll();
                }
            }
        };
        if (zip.Zip() != platform::zip::ZipResult::Success ||
            std::any_of(asked.begin(), asked.end(), [](int n) { return n != 1; })) {
            std::fprintf(stderr, "our archive with failures failed, or asked for a photo twice\n");
            std::exit(1);
        }
    };
    bench::print("zip_photos", "zip", bench::compare(Rounds, ours, zipWith(QStringLiteral("-6")), clear));
    bench::print("zip_photos_with_failures", "zip",
                 bench::compare(
                     Rounds, oursWithFailures,
                     [&] {
                         runTool(QStringList{QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"),
                                             theirArchive} +
                                 readable);
                     },
                     clear));
    bench::print("zip_photos_store", "zip",
                 bench::compare(Rounds, ours, zipWith(QStringLiteral("-0")), clear));
    QDir(work).removeRecursively();
    return 0;
}
