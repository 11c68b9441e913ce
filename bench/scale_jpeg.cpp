// Scaling a large photo for upload: ours against vipsthumbnail and
// ImageMagick's convert on the same file, each comparison in alternating
// rounds (bench/Rounds.h), and our peak memory against the size of the photo
// decoded whole.
#include "bench/Rounds.h"
#include "platform/ui/MessageBox.h"
#include "upload_server/modMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 5;

void runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(1);
    }
}

// A photo-like picture: smooth gradients, shapes and fine noise, so the
// encoder has real detail to keep.
QImage photo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(0.5, QColor(220, 180, 90));
    g.setColorAt(1, QColor(40, 120, 60));
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(7);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(rng.generate()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng.bounded(w), rng.bounded(h)), rng.bounded(20, 300), rng.bounded(20, 300));
    }
    p.end();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// The process's peak resident size (VmHWM: unlike ru_maxrss it does not keep
// the peak of the parent that forked it).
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::setMessageBoxPresenter([](const platform::ui::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        return 1;
    });
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc > 1 && QByteArray(argv[1]) == "--measure-memory") {
        // A fresh process: the peak of the scaling, less that of a process
        // that only started (given no file).
        if (!path.isEmpty() && modMain::GetResizedFileContent(path, 1600).isEmpty()) {
            return 1;
        }
        std::printf("%ld\n", peakKilobytes());
        return 0;
    }

    const QString work = qEnvironmentVariable("BENCH_WORK", QDir::tempPath());
    const QString input = work + QStringLiteral("/scale_6000x4000.jpg");
    if (!photo(6000, 4000).save(input, "jpeg", 92)) {
        return 1;
    }
    const auto ours = [&] {
        if (modMain::GetResizedFileContent(input, 1600).isEmpty()) {
            std::exit(1);
        }
    };
    const QString vipsOut = work + QStringLiteral("/vips_out.jpg");
    bench::print("scale_jpeg_vips", "vipsthumbnail", bench::compare(Rounds, ours, [&] {
                     runTool(QStringLiteral("vipsthumbnail"),
                             {input, QStringLiteral("-s"), QStringLiteral("1600"), QStringLiteral("-o"),
                              vipsOut + QStringLiteral("[Q=90]")});
                 }));
    const QString magickOut = work + QStringLiteral("/magick_out.jpg");
    bench::print("scale_jpeg_magick", "convert", bench::compare(Rounds, ours, [&] {
                     runTool(QStringLiteral("/usr/bin/convert"),
                             {input, QStringLiteral("-resize"), QStringLiteral("1600x1600"),
                              QStringLiteral("-quality"), QStringLiteral("90"), magickOut});
                 }));

    auto childPeak = [&](const QStringList& args) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--measure-memory")} + args);
        child.waitForFinished(-1);
        return child.readAllStandardOutput().trimmed().toLong();
    };
    const long withPhoto = childPeak(QStringList{input});
    const long started = childPeak(QStringList{});
    const double grown = double(withPhoto - started) / 1024.0;
    const double decoded = 6000.0 * 4000.0 * 4 / (1024 * 1024);
    std::printf("scale_jpeg_memory: ours=%.1fMB decoded_whole=%.1fMB ratio=%.2f\n", grown, decoded,
                grown / decoded);
    std::fflush(stdout);
    return 0;
}
