// print_pdf_20: printing 20 photos of 6000 x 4000 (JPEG) with
// platform::wia::printPhotos on an A4 portrait page to a PDF file (what the
// print wizard does once its dialog is accepted with "Print to File"),
// against ImageMagick's convert making the same PDF: each photo decoded,
// scaled to the pixels it covers at 300 dots an inch, turned a quarter so it
// prints larger (the print turns it too), compressed as JPEG and placed
// centred on an A4 page. convert scales before it turns, the cheaper order.
//
// The peer's form: Debian's ImageMagick policy (/etc/ImageMagick-6/policy.xml)
// refuses the PDF coder, though not PDFA, the same writer with PDF/A marks;
// and its pixel-cache limits (memory 256 MiB, disk 1 GiB) refuse 20 photos of
// 6000 x 4000 in one convert process. A policy of our own through
// MAGICK_CONFIGURE_PATH is read (it can raise the memory limit) but cannot
// lift the coder's refusal, and one process would hold every photo read at
// full size, 16 bits a channel. So convert runs once a photo, writing a
// one-page PDFA file (JPEG inside, quality 94), with the decode hint
// -define jpeg:size= at the page's pixel size (libjpeg's shrink-on-load, as
// our side asks for), and poppler's pdfunite joins the pages into one file:
// the same decodes, scales and encodes, plus 20 process starts and a join that
// only copies. convert runs as /usr/bin/convert-im6.q16 itself. Alternating
// rounds (bench/Rounds.h).
//
// print_pdf_20_memory: the peak resident set (VmHWM) of a fresh process of
// this program that prints the 20 photos, against one photo decoded at full
// size (6000 x 4000 x 4 bytes); goal below twice that.
#include "bench/Photos.h"
#include "bench/Rounds.h"
#include "platform/wia/PhotoPrinting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Photos = 20;
constexpr int Rounds = 2;
constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr double Dpi = 300;

QStringList makePhotos(const QString& folder) {
    return bench::makePhotos(folder, Photos, QStringLiteral(".jpg"), Width, Height, 11);
}

void setUpPrinter(QPrinter& printer, const QString& out) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setColorMode(QPrinter::Color);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

void printAll(const QStringList& photos, const QString& out) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, out);
    if (platform::wia::printPhotos(printer, photos) != Photos) {
        std::fprintf(stderr, "the print did not make %d pages\n", Photos);
        std::exit(1);
    }
}

long long peakResidentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
}

// True when pdfinfo finds the pages, all of A4 size.
bool holdsA4Pages(const QString& pdf, int pages) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QString::number(pages), pdf});
    p.waitForFinished(-1);
    int count = -1;
    int a4 = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) {
            count = line.mid(6).trimmed().toInt();
        } else if (line.startsWith("Page ") && line.contains(" size:") && line.endsWith("(A4)")) {
            ++a4;
        }
    }
    return count == pages && a4 == pages;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == u"--print-into") {
        // The memory side: a fresh process that only prints.
        const QString work = args[2];
        printAll(makePhotos(work + QStringLiteral("/in")), work + QStringLiteral("/memory.pdf"));
        std::printf("%lld\n", peakResidentKb());
        return 0;
    }
    const QString work = qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/print_pdf");
    const QStringList photos = makePhotos(work + QStringLiteral("/in"));
    const QString ourPdf = work + QStringLiteral("/ours.pdf");
    const QString theirPdf = work + QStringLiteral("/theirs.pdf");

    // The pixels a photo covers on the page at 300 dots an inch, turned a
    // quarter so that it prints larger, as the print does.
    QPrinter probe(QPrinter::HighResolution);
    setUpPrinter(probe, work + QStringLiteral("/probe.pdf"));
    const double deviceDpi = probe.resolution();
    const QSizeF paint =
        QSizeF(probe.pageLayout().paintRectPixels(int(deviceDpi)).size()) / deviceDpi; // inches
    const QRectF full = probe.pageLayout().fullRect(QPageLayout::Point);
    const double scale = std::min(paint.width() / Height, paint.height() / Width);
    const int onPageWide = int(std::lround(Height * scale * Dpi));
    const int onPageHigh = int(std::lround(Width * scale * Dpi));
    // convert reads -page in pixels at the -density given.
    const auto pixels = [](double points) { return std::lround(points / 72 * Dpi); };
    const QString pageGeometry = QStringLiteral("%1x%2+%3+%4")
                                     .arg(pixels(full.width()))
                                     .arg(pixels(full.height()))
                                     .arg(pixels((full.width() - Height * scale * 72) / 2))
                                     .arg(pixels((full.height() - Width * scale * 72) / 2));

    // Each side removes its own earlier output first, so both files stand at the end.
    const auto ours = [&] {
        QFile::remove(ourPdf);
        printAll(photos, ourPdf);
    };
    const auto peer = [&] {
        QFile::remove(theirPdf);
        QStringList pages;
        for (int i = 0; i < Photos; ++i) {
            const QString page = work + QStringLiteral("/page_%1.pdf").arg(i);
            run(QStringLiteral("/usr/bin/convert-im6.q16"),
                {QStringLiteral("-define"), QStringLiteral("jpeg:size=%1x%2").arg(onPageHigh).arg(onPageWide),
                 photos[i], QStringLiteral("-resize"),
                 QStringLiteral("%1x%2!").arg(onPageHigh).arg(onPageWide), QStringLiteral("-rotate"),
                 QStringLiteral("90"), QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                 QStringLiteral("-density"), QString::number(Dpi), QStringLiteral("-page"), pageGeometry,
                 QStringLiteral("-compress"), QStringLiteral("JPEG"), QStringLiteral("-quality"),
                 QStringLiteral("94"), QStringLiteral("PDFA:") + page});
            pages.append(page);
        }
        run(QStringLiteral("pdfunite"), pages + QStringList{theirPdf});
    };
    const bench::Comparison c = bench::compare(Rounds, ours, peer);
    if (!holdsA4Pages(ourPdf, Photos) || !holdsA4Pages(theirPdf, Photos)) {
        std::fprintf(stderr, "a PDF does not hold %d pages of A4\n", Photos);
        return 1;
    }
    bench::print("print_pdf_20", "convert", c);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-into"), work});
    child.waitForFinished(-1);
    const double peakMb = child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
    const double photoMb = double(Width) * Height * 4 / (1024.0 * 1024.0);
    std::printf("print_pdf_20_memory: peak=%.1fMB decoded_photo=%.1fMB ratio=%.2f limit=2\n", peakMb, photoMb,
                peakMb / photoMb);
    QFile::remove(ourPdf);
    QFile::remove(theirPdf);
    QFile::remove(work + QStringLiteral("/memory.pdf"));
    for (int i = 0; i < Photos; ++i) {
        QFile::remove(work + QStringLiteral("/page_%1.pdf").arg(i));
    }
    return 0;
}
