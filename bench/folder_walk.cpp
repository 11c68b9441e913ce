// folder_walk: the walk of a dropped folder (modSendFiles::WalkFolder, the
// walk AddFolderFiles runs) over a tree of 20,000 small files that are not
// photos in 400 folders, with 100 photos in the deepest folders, up to each
// photo being offered; against `find TREE -type f` on the same tree, its
// output thrown away. The walk's target here counts the offers and sums the
// sizes, as AddFolderFiles does, but leaves out AddPhoto and its image checks:
// this measures the walk, not the decoder. Alternating rounds
// (bench/Rounds.h); the untimed first run of each side warms the same
// directory cache for both.
#include "bench/Rounds.h"
#include "foundation/ProgramState.h"
#include "shell/walk/modSendFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rounds = 15;
constexpr int Chains = 20;         // top folders, each a chain of nested folders
constexpr int Depth = 20;          // folders in each chain: 20 x 20 = 400
constexpr int FilesPerFolder = 50; // 400 x 50 = 20,000 files that are not photos
constexpr int PhotosPerChain = 5;  // in each chain's deepest folder: 100 photos
constexpr int Photos = Chains * PhotosPerChain;

// The smallest JPEG worth the name: the walk only looks at names and sizes.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");

const char* const kOtherNames[] = {"notes_%1.txt", "IMG_%1.CR2",  "IMG_%1.xmp",   "clip_%1.mov", "doc_%1.pdf",
                                   "thumbs_%1.db", "scan_%1.tif", "page_%1.html", "list_%1.csv", "raw_%1"};

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Builds the tree once; a marker file says it is complete.
bool makeTree(const QString& root) {
    const QString done = root + QStringLiteral("/.complete");
    if (QFile::exists(done)) {
        return true;
    }
    QDir(root).removeRecursively();
    const QByteArray small(180, 'x');
    for (int chain = 0; chain < Chains; ++chain) {
        QString folder = root + QStringLiteral("/album_%1").arg(chain, 2, 10, QLatin1Char('0'));
        for (int level = 0; level < Depth; ++level) {
            if (level > 0) {
                folder += QStringLiteral("/level_%1").arg(level, 2, 10, QLatin1Char('0'));
            }
            if (!QDir().mkpath(folder)) {
                return false;
            }
            for (int i = 0; i < FilesPerFolder; ++i) {
                const QString name = QString::fromLatin1(kOtherNames[i % std::size(kOtherNames)])
                                         .arg(i, 4, 10, QLatin1Char('0'));
                if (!writeFile(folder + QLatin1Char('/') + name, small)) {
                    return false;
                }
            }
        }
        for (int p = 0; p < PhotosPerChain; ++p) {
            const QString name =
                QStringLiteral("/DSC_%1.JPG").arg(chain * PhotosPerChain + p, 4, 10, QLatin1Char('0'));
            if (!writeFile(folder + name, kJpeg)) {
                return false;
            }
        }
    }
    return writeFile(done, {});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root =
        qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/folder_walk");
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot build the tree in %s\n", qPrintable(root));
        return 1;
    }

    ProgramState.intMaxPhotos = Photos;
    const auto ours = [&] {
        int offered = 0;
        double total = 0;
        modSendFiles::WalkTarget target;
        target.limitReached = [&] { return offered >= ProgramState.intMaxPhotos; };
        target.offer = [&](const QString&, qint64 size) {
            ++offered;
            total += double(size);
        };
        modSendFiles::WalkFolder(root + QLatin1Char('/'), target);
        if (offered != Photos || total != double(Photos * kJpeg.size())) {
            std::fprintf(stderr, "the walk offered %d photos\n", offered);
            std::exit(1);
        }
    };
    const auto peer = [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        if (!find.waitForFinished(-1) || find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0) {
            std::fprintf(stderr, "find failed\n");
            std::exit(1);
        }
    };
    bench::print("folder_walk", "find", bench::compare(Rounds, ours, peer));
    return 0;
}
