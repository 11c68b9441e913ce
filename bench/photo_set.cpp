// photo_set_intake: AddPhoto of 16 photos of 6000 x 4000 (JPEG) into an empty
// set against LoadPicture_FileName of the same files, in alternating rounds
// (bench/Rounds.h): the intake includes the image checks, so its ratio is at
// least 1, and the rest is the fingerprints and the attribution look-ups.
// Also the bytes the fingerprints read per photo (from /proc/self/io).
#include "bench/Photos.h"
#include "bench/Rounds.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"
#include "shell/clsTray.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <memory>

namespace {

constexpr int Photos = 16;
constexpr int Rounds = 5;

long long readBytesSoFar() {
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString work = qEnvironmentVariable("BENCH_WORK", QStringLiteral("/tmp"));

    // One photo, many files: each differs from the others after the end
    // marker, inside the sample at the end, so every fingerprint differs.
    const QByteArray jpeg = bench::makeJpeg(6000, 4000, 99);
    QStringList paths;
    for (int i = 0; i < Photos; ++i) {
        const QString path = work + QStringLiteral("/photo_set_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        f.write(jpeg);
        f.write(QByteArray::number(i).rightJustified(8, '0') + "tail");
        paths.append(path);
    }

    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.strDataPath = work + QStringLiteral("/");

    const bench::Comparison c = bench::compare(
        Rounds,
        [&] {
            clsTray tray;
            for (const QString& p : paths) {
                tray.AddPhoto(p);
            }
            if (tray.Count() != Photos) {
                std::fprintf(stderr, "only %d photos added\n", tray.Count());
                std::exit(1);
            }
        },
        [&] {
            cGDIpImage image;
            for (const QString& p : paths) {
                if (!image.LoadPicture_FileName(p, ProgramState.objGdipToken, true)) {
                    std::fprintf(stderr, "image check failed\n");
                    std::exit(1);
                }
            }
        });
    bench::print("photo_set_intake", "image_checks", c);

    clsTray tray;
    // Reading the counter is itself a read: measure that once and take it off.
    const long long probe = readBytesSoFar();
    const long long probeCost = readBytesSoFar() - probe;
    const long long before = readBytesSoFar();
    for (const QString& p : paths) {
        (void)tray.GetMD5Hash(p, true);
    }
    const long long perPhoto = (readBytesSoFar() - before - probeCost) / Photos;

    std::printf("photo_set_fingerprint_read: bytes_per_photo=%lld limit=30000\n", perPhoto);
    return 0;
}
