// The image file and the "Scale" process on real images written with Qt.
#include "platform/core/RuntimeError.h"
#include "platform/wia/ImageFile.h"
#include "platform/wia/ImageProcess.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::wia::ImageFile;
using platform::wia::ImageProcess;

namespace {

// A picture whose left half is red and right half blue, so orientation and
// proportions can be seen in the result.
QImage halves(int w, int h) {
    // The image starts uninitialised, so the two rectangles must cover it completely. For an odd
    // width the blue part takes the extra column: 801 gives 400 red and 401 blue.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return img;
}

QString write(const QTemporaryDir& dir, const QString& name, const QImage& img, const char* format) {
    // The format is passed explicitly and wins over the suffix, which lets callers store a BMP
    // under a name ending in .png.
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, format)) << name.toStdString();
    return path;
}

// The JPEG with an EXIF segment that tells viewers to turn it a quarter
// clockwise (orientation 6).
QByteArray withOrientation6(const QByteArray& jpeg) {
    // Little-endian TIFF header; the offset 8 places the directory directly after these eight
    // bytes.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                              // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // 0x0112 SHORT 1 = 6
    tiff += QByteArray(4, '\0');                                  // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length includes its own two bytes but not the marker: 6 + 26 bytes of payload give 34.
    // Unlike the TIFF data, it is stored high byte first.
    const int length = static_cast<int>(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(payload);
    // The segment goes between the two-byte SOI marker and the rest of the JPEG, which stays
    // unchanged.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Fits the picture into a square box of the given side. FilterInfos is indexed from 0 but Filters
// from 1, so the filter just added is number 1; this relies on "Scale" being the first filter
// offered.
ImageFile scale(const ImageFile& in, int size) {
    ImageProcess ip;
    ip.AddFilter(ImageProcess::FilterInfos().at(0).FilterID);
    ip.Filters(1).Properties[QStringLiteral("MaximumWidth")] = size;
    ip.Filters(1).Properties[QStringLiteral("MaximumHeight")] = size;
    ip.Filters(1).Properties[QStringLiteral("PreserveAspectRatio")] = true;
    return ip.Apply(in);
}

} // namespace

TEST(WiaImageFile, FormatsAreKnownByContent) {
    QTemporaryDir dir;
    struct Case {
        const char* qtFormat;
        QString name; // deliberately misleading extensions
        const char16_t* id;
        QString extension;
    };
    // Each suffix names a different format from the content, so a lookup by file name would fail
    // in every row. JPEG is expected as "jpg", not under Qt's own name for the format.
    const Case cases[] = {
        {"bmp", QStringLiteral("a.png"), platform::wia::FormatID::BMP, QStringLiteral("bmp")},
        {"jpeg", QStringLiteral("b.gif"), platform::wia::FormatID::JPEG, QStringLiteral("jpg")},
        {"png", QStringLiteral("c.jpg"), platform::wia::FormatID::PNG, QStringLiteral("png")},
    };
    for (const Case& c : cases) {
        ImageFile f;
        f.LoadFile(write(dir, c.name, halves(40, 30), c.qtFormat));
        EXPECT_EQ(f.FormatID(), QString::fromUtf16(c.id)) << c.qtFormat;
        EXPECT_EQ(f.FileExtension(), c.extension);
        EXPECT_EQ(f.Width(), 40);
        EXPECT_EQ(f.Height(), 30);
    }
    // A GIF (Qt reads GIF but writes none): the smallest valid file.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                            "010000020144003b");
    QFile g(dir.filePath(QStringLiteral("d.bin")));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(gif);
    // Closing flushes the bytes to disk before LoadFile opens the file by name.
    g.close();
    ImageFile f;
    f.LoadFile(g.fileName());
    EXPECT_EQ(f.FormatID(), QString::fromUtf16(platform::wia::FormatID::GIF));
}

TEST(WiaImageFile, MissingAndNonImageFilesRaise) {
    QTemporaryDir dir;
    ImageFile f;
    try {
        f.LoadFile(dir.filePath(QStringLiteral("none.jpg")));
        // Reached only if LoadFile returned without raising. The try block is used instead of
        // EXPECT_THROW because the error number is checked too.
        ADD_FAILURE();
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    QFile t(dir.filePath(QStringLiteral("text.jpg")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("this is no picture at all\n");
    t.close();
    try {
        f.LoadFile(t.fileName());
        ADD_FAILURE();
    } catch (const platform::RuntimeError& e) {
        // A file that exists but holds no picture must be told apart from a missing one, which
        // raises 53.
        EXPECT_EQ(e.number(), 481);
    }
    // A directory exists as well but is no loadable file; here only the exception type is fixed,
    // not its number.
    EXPECT_THROW(f.LoadFile(dir.path()), platform::RuntimeError);
}

TEST(WiaImageProcess, ScaleKeepsProportionsAndFormat) {
    QTemporaryDir dir;
    struct Case {
        const char* format;
        int w, h, size, outW, outH;
        QString outExtension;
    };
    // The longer side becomes the box size and the other is rounded to the nearest pixel: 2000 *
    // 1024 / 3000 = 682.67 gives 683, and 600 * 800 / 801 = 599.25 gives 599.
    const Case cases[] = {
        {"jpeg", 3000, 2000, 1024, 1024, 683, QStringLiteral("jpg")},
        {"jpeg", 2000, 3000, 1024, 683, 1024, QStringLiteral("jpg")},
        {"png", 801, 600, 800, 800, 599, QStringLiteral("png")},
        {"bmp", 100, 100, 10, 10, 10, QStringLiteral("bmp")},
    };
    for (const Case& c : cases) {
        ImageFile in;
        in.LoadFile(write(dir, QStringLiteral("in%1x%2.%3").arg(c.w).arg(c.h).arg(QLatin1String(c.format)),
                          halves(c.w, c.h), c.format));
        const ImageFile out = scale(in, c.size);
        EXPECT_EQ(out.Width(), c.outW) << c.format << ' ' << c.w;
        EXPECT_EQ(out.Height(), c.outH) << c.format << ' ' << c.w;
        EXPECT_EQ(out.FileExtension(), c.outExtension);
        // The input widths differ between the cases, so each output name is new; a repeated one
        // would make the first SaveFile raise.
        const QString saved = dir.filePath(QStringLiteral("out%1.%2").arg(c.w).arg(out.FileExtension()));
        out.SaveFile(saved);
        QImageReader back(saved);
        // Makes Qt judge by the bytes, so the check proves the format really written and not just
        // the suffix.
        back.setDecideFormatFromContent(true);
        EXPECT_EQ(back.format(), QByteArray(c.format));
        const QImage img = back.read();
        EXPECT_EQ(img.size(), QSize(c.outW, c.outH));
        // Left stays red, right stays blue.
        EXPECT_GT(qRed(img.pixel(2, img.height() / 2)), 200);
        // Sampled three columns in from the right edge, far from the middle, where scaling may
        // blend red and blue.
        EXPECT_GT(qBlue(img.pixel(img.width() - 3, img.height() / 2)), 200);
        // Saving over an existing file is refused.
        EXPECT_THROW(out.SaveFile(saved), platform::RuntimeError);
    }
}

TEST(WiaImageProcess, ScaledJpegIsWrittenAtQuality90) {
    QTemporaryDir dir;
    ImageFile in;
    in.LoadFile(write(dir, QStringLiteral("big.jpg"), halves(2400, 1600), "jpeg"));
    const QString path = dir.filePath(QStringLiteral("small.jpg"));
    // The box of 600 turns 2400 by 1600 into 600 by 400, so the picture has to be encoded anew and
    // the quality setting shows in the file.
    scale(in, 600).SaveFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray jpeg = f.readAll();
    // The first luminance quantizer of the standard table (16) at quality 90
    // is 16 * 20 / 100, rounded: 3 (quality 75 would give 8).
    const qsizetype dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GT(dqt, 0);
    // After the DQT marker come a two-byte length at offset 2, then at offset 4 a byte whose high
    // half is the entry size and low half the table number. Zero in the high half means one byte
    // per entry, so the first quantizer is the single byte at offset 5.
    EXPECT_EQ(static_cast<unsigned char>(jpeg.at(dqt + 4)) & 0xF0, 0); // 8-bit table
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(jpeg.at(dqt + 5))), 3);
}

TEST(WiaImageProcess, ScaledPhotoKeepsTheOrientationTheViewerSaw) {
    QTemporaryDir dir;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(halves(300, 200).save(&buffer, "jpeg", 95));
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The pixels stay 300 by 200 with red on the left; only the tag asks viewers to turn them.
    f.write(withOrientation6(buffer.data()));
    f.close();

    ImageFile in;
    in.LoadFile(path);
    EXPECT_EQ(in.Width(), 300); // the stored sides
    // The box applies to the picture as viewed, 200 by 300: the height becomes 150 and the width
    // 200 * 150 / 300 = 100.
    const ImageFile out = scale(in, 150);
    // Turned a quarter clockwise: now 100 wide, 150 high, red on top.
    ASSERT_EQ(out.pixels().size(), QSize(100, 150));
    // A quarter turn clockwise moves the stored left edge to the top, so red is expected near the
    // first row and blue near the last.
    EXPECT_GT(qRed(out.pixels().pixel(50, 5)), 200);
    EXPECT_GT(qBlue(out.pixels().pixel(50, 145)), 200);
}

TEST(WiaImageProcess, ScaledGifBecomesPngAndBadCallsRaise) {
    QTemporaryDir dir;
    QImage img = halves(64, 32).convertToFormat(QImage::Format_Indexed8);
    // The picture is labelled GIF in memory, since Qt has no GIF writer to produce such a file.
    // For the same reason the scaled result has to take another format, PNG.
    ImageFile small = ImageFile::fromImage(img, "gif");
    const ImageFile out = scale(small, 16);
    EXPECT_EQ(out.FileExtension(), QStringLiteral("png"));
    EXPECT_EQ(out.FormatID(), QString::fromUtf16(platform::wia::FormatID::PNG));
    // The smaller side follows the proportions: 32 * 16 / 64 = 8.
    EXPECT_EQ(out.pixels().size(), QSize(16, 8));

    ImageProcess ip;
    EXPECT_THROW(ip.AddFilter(QStringLiteral("Crop")), platform::RuntimeError);
    // The rejected filter must not have been added, so even the first position is out of range.
    EXPECT_THROW((void)ip.Filters(1), platform::RuntimeError);
    // An ImageFile that never loaded anything is refused, even though no filter is set that would
    // need its pixels.
    EXPECT_THROW((void)ip.Apply(ImageFile()), platform::RuntimeError);
}
