// Tests of the image check: formats by content, JPEG pixels, icons, frames, metafiles and hostile headers.

#include "ImageFixtures.h"
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpMultiImage.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/gdiplus/GdiPlus.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace gdip = platform::gdiplus;
using namespace fixtures;

namespace {

// Builds small image files in memory, loads them through cGDIpImage and checks what it then
// reports: type code, size, pixel format, frames, and pixels read back through the GDI+ handle.
// Most tests share a fixture whose single image object is loaded again and again, because a
// refused load must leave the earlier picture in place. Some inputs are valid files patched at
// fixed byte offsets to make false claims about size, depth or scans. Later tests limit the
// process's memory to show that a huge file costs only its picture, and check how images, token
// and registered users depend on each other's lifetime.
gdip::ARGB pixel(const cGDIpImage& image, int x, int y) {
    gdip::ARGB c = 0;
    EXPECT_EQ(gdip::GdipBitmapGetPixel(image.handle(), x, y, &c), gdip::Ok) << x << "," << y;
    return c;
}

// Alpha is the top byte of the value: 0x80C80000 gives 128 here and 200 from red().
int alpha(gdip::ARGB c) {
    return int(c >> 24);
}
int red(gdip::ARGB c) {
    return int((c >> 16) & 0xFF);
}

// The framework makes a new fixture for each test, so image starts empty there and keeps its state
// only between loads of one test. Members are destroyed in reverse order: the image lets go before
// the fixture's reference to the token does.
class ImageCheck : public ::testing::Test {
protected:
    std::shared_ptr<cGDIpToken> token = std::make_shared<cGDIpToken>();
    cGDIpImage image;
    QTemporaryDir dir;

    // The file is closed when f goes out of scope, so the bytes are on disk before the caller
    // loads the path. An existing file of that name is replaced.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool load(const QByteArray& bytes) { return image.LoadPicture_Stream(bytes, token, true); }
};

QImage solid(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage i(w, h, format);
    i.fill(colour);
    return i;
}

// Takes ints so that values above 127, such as 255, can be written plainly and are narrowed in one
// place.
QByteArray row(std::initializer_list<int> bytes) {
    QByteArray b;
    for (int v : bytes) {
        b.append(char(v));
    }
    return b;
}

// A progressive JPEG of a picture with some detail.
QByteArray progressiveJpeg(int w, int h, bool grey = false) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            picture.setPixel(x, y, qRgb((x * 9) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
        }
    }
    if (grey) {
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Progressive output starts its frame with the marker FF C2, which claimingFullResolution
    // searches for, and holds several scans, which the two scan helpers below rely on.
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

// The same JPEG claiming width × height with every component at full
// resolution: the file is far too short for it, which libjpeg decodes as
// grey, but its coefficient memory for the whole image (6 bytes a pixel)
// lies beyond the frame limit although the pixels (4 bytes) do not.
QByteArray claimingFullResolution(QByteArray jpeg, int width, int height) {
    // Counted from the marker, the frame header holds its length at 2, precision at 4, height at
    // 5, width at 7 and the component count at 9, with big-endian numbers. A height of 11000
    // (0x2AF8) is stored as 2A, F8.
    const qsizetype sof = jpeg.indexOf("\xFF\xC2");
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    const int components = jpeg[sof + 9];
    for (int c = 0; c < components; ++c) {
        // Each component takes three bytes: id, sampling factors, table number. 0x11 means one by
        // one, so no component is stored at reduced resolution. At 11000 × 11000 the pixels then
        // need 484,000,000 bytes and the coefficients 726,000,000.
        jpeg[sof + 10 + 3 * c + 1] = 0x11;
    }
    return jpeg;
}

// The last scan of a progressive JPEG repeated until the file holds more
// scans than any encoder writes.
QByteArray withEndlessScans(const QByteArray& jpeg, int repeats) {
    // Inside compressed data an FF byte is followed by a zero or a restart marker, so this search
    // finds a real scan header and not picture data.
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    EXPECT_GT(last, 0);
    // The last two bytes are the end marker. They are left out of the copied scan and put back
    // once after the repeats; otherwise a decoder would stop at the first copy.
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    return jpeg.left(jpeg.size() - 2) + scan.repeated(repeats) + "\xFF\xD9";
}

// A later scan whose spectral start lies past the 64 coefficients: a fatal
// error that libjpeg meets only while decoding the pixels.
QByteArray withBrokenLaterScan(QByteArray jpeg) {
    const qsizetype first = jpeg.indexOf("\xFF\xDA");
    // Starts two bytes on, past the first marker, so that the same scan is not found again.
    const qsizetype second = jpeg.indexOf("\xFF\xDA", first + 2);
    EXPECT_GT(second, first);
    const int components = jpeg[second + 4];
    // After the marker and length (4 bytes) come the component count and two bytes for each
    // component, then the spectral start. With one component it lies at second + 7. Valid values
    // run from 0 to 63, so 64 is the first invalid one.
    jpeg[second + 5 + 2 * components] = 64; // Ss
    return jpeg;
}

} // namespace

TEST_F(ImageCheck, NamesEveryFormatByContent) {
    // Without a running GDI+ the loads below would fail for a reason that has nothing to do with
    // their format.
    ASSERT_NE(token->Token(), 0);
    // Sixteen 1-bit pixels take 2 bytes, padded to 4 for a row, hence 16 * 4 bytes for the colour
    // rows and as many for the mask.
    const QByteArray bitmap1 =
        iconBitmap(16, 16, 1, {0x000000, 0xFFFFFF}, QByteArray(16 * 4, '\0'), QByteArray(16 * 4, '\0'));
    const QByteArray pngEntry = encoded(solid(3, 2, Qt::red, QImage::Format_ARGB32), "png");
    const struct {
        const char* name;
        QByteArray bytes;
        // A PNG entry adds 32 to the code of its container: 6 + 32 = 38 for an icon, 10 + 32 = 42
        // for a cursor.
        std::int32_t type;
        // Metafile sizes come out at 96 pixels per inch. The EMF frame is 2540 hundredths of a
        // millimetre, one inch, so 96; the WMF is 1440 × 720 units at 1440 per inch, so 96 × 48.
        std::int32_t width, height;
    } cases[] = {
        {"BMP (24-bit, through GDI+)", encoded(solid(5, 3, Qt::green), "bmp"), 1, 5, 3},
        {"BMP (32-bit, own decoder)", bmp32(2, 1, QByteArray(8, '\x40')), 1, 2, 1},
        {"GIF", gif({5}), 2, 1, 1},
        {"JPEG", encoded(solid(8, 6, Qt::blue), "jpeg"), 3, 8, 6},
        {"EMF", emf(), 4, 96, 96},
        {"WMF", wmf(), 4, 96, 48},
        {"icon", iconFile({bitmap1}), 6, 16, 16},
        {"PNG", encoded(solid(4, 7, Qt::red), "png"), 7, 4, 7},
        {"TIFF", encoded(solid(6, 2, Qt::red), "tiff"), 8, 6, 2},
        {"cursor", iconFile({bitmap1}, 2), 10, 16, 16},
        {"icon with a PNG entry", iconFile({pngEntry}), 38, 3, 2},
        {"cursor with a PNG entry", iconFile({pngEntry}, 2), 42, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(c.bytes));
        EXPECT_EQ(image.ImageType(), c.type);
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        EXPECT_NE(image.handle(), gdip::GpImage{});
    }
}

TEST_F(ImageCheck, JpegNamedPngIsJpegAndFilesAreReadWhole) {
    // The name says PNG and the content is JPEG; the type must follow the content.
    const QString path = file(QStringLiteral("photo.png"), encoded(solid(8, 8, Qt::blue), "jpeg"));
    ASSERT_TRUE(image.LoadPicture_FileName(path, token, true));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeJpeg);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat24bppRGB);
    EXPECT_FALSE(image.HoldsSourceStream()) << "a JPEG is copied into memory of its own";
    EXPECT_EQ(image.FrameInfo(), nullptr);
    const gdip::ARGB c = pixel(image, 0, 0);
    EXPECT_EQ(alpha(c), 255);
    // JPEG is lossy, so pure blue is checked within a margin and not for exact values.
    EXPECT_LT(red(c), 16);
    EXPECT_GT(int(c & 0xFF), 230);
}

// Colour and grey, baseline and progressive: the image check's bitmap holds
// the pixels of Qt's own decode of the file, in the form GDI+ names.
TEST_F(ImageCheck, JpegPixelsAreQtsDecode) {
    const struct {
        const char* name;
        QByteArray bytes;
        gdip::PixelFormat format;
    } cases[] = {
        {"baseline colour", encoded(solid(37, 21, QColor(200, 40, 90)), "jpeg", 95),
         gdip::PixelFormat24bppRGB},
        {"progressive colour", progressiveJpeg(45, 33), gdip::PixelFormat24bppRGB},
        {"progressive grey", progressiveJpeg(19, 40, true), gdip::PixelFormat8bppIndexed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both decodes start from the same bytes, so JPEG losses are equal on both sides and the
        // pixels can be compared exactly.
        const QImage reference = QImage::fromData(c.bytes, "jpeg");
        ASSERT_FALSE(reference.isNull());
        ASSERT_TRUE(load(c.bytes));
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypeJpeg);
        EXPECT_EQ(image.ColorFormat(), c.format);
        ASSERT_EQ(image.Width(), reference.width());
        ASSERT_EQ(image.Height(), reference.height());
        // Mismatches are counted and checked once, so a bad decode gives one failure with a number
        // and not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                // The reference is forced to opaque, so a bitmap pixel whose alpha is not 255
                // counts as wrong too.
                wrong += pixel(image, x, y) != (reference.pixel(x, y) | 0xFF000000u);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ImageCheck, FailedLoadLeavesThePreviousImage) {
    // A GIF serves as the earlier picture because it has frame information and keeps its source
    // stream, so the loss of either would show.
    ASSERT_TRUE(load(gif({1, 2})));
    const gdip::GpImage before = image.handle();
    const cGDIpMultiImage* frames = image.FrameInfo();
    ASSERT_NE(frames, nullptr);

    QByteArray bmpShort("BM\x01\x02\x03", 5);
    // The rows have the right length for 3 bits (6 bits padded to 4 bytes, times two rows), which
    // leaves the depth as the reason for refusal.
    QByteArray iconWith3Bits = iconFile({iconBitmap(2, 2, 3, {}, QByteArray(8, '\0'), QByteArray(8, '\0'))});
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {
        {"five bytes", QByteArray("\0\0\1\0\1", 5)},
        {"BM shorter than its header", bmpShort},
        {"garbage", QByteArray(300, '\x5a')},
        {"EMF with vertical resolution 0", emf(0)},
        {"PNG claiming 60000 x 60000", pngClaiming(60000, 60000)},
        {"icon entry of 3 bits", iconWith3Bits},
        {"truncated JPEG header", encoded(solid(8, 8, Qt::blue), "jpeg").left(20)},
        {"JPEG claiming 11000 x 11000 at full resolution",
         claimingFullResolution(progressiveJpeg(64, 64), 11000, 11000)},
        {"JPEG of 600 scans", withEndlessScans(progressiveJpeg(32, 32), 600)},
        {"JPEG whose later scan is broken", withBrokenLaterScan(progressiveJpeg(32, 32))},
    };
    // The image is not reloaded between cases, so the GIF has to survive the whole series of
    // failures.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(load(b.bytes));
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypeGif);
        // Comparing the handle and the frame pointer shows that the old objects were kept, not
        // replaced by equal ones.
        EXPECT_EQ(image.handle(), before);
        EXPECT_EQ(image.FrameInfo(), frames);
        EXPECT_TRUE(image.HoldsSourceStream());
        EXPECT_EQ(image.Width(), 1);
    }
    EXPECT_FALSE(image.LoadPicture_FileName(file(QStringLiteral("empty.jpg"), {}), token, true));
    EXPECT_FALSE(image.LoadPicture_FileName(dir.filePath(QStringLiteral("missing.jpg")), token, true));
    EXPECT_FALSE(image.LoadPicture_FileName(dir.path(), token, true)) << "a folder cannot be read as a file";
    EXPECT_FALSE(load({}));
    EXPECT_EQ(image.handle(), before);
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeGif);
}

TEST_F(ImageCheck, NoTokenAnswersFalse) {
    const QString path = file(QStringLiteral("a.png"), encoded(solid(2, 2, Qt::red), "png"));
    // The file is a valid PNG, so the missing token alone causes the refusal, and the image object
    // stays in its empty state.
    EXPECT_FALSE(image.LoadPicture_FileName(path, nullptr, true));
    EXPECT_FALSE(image.LoadPicture_Stream(encoded(solid(2, 2, Qt::red), "png"), nullptr, true));
    EXPECT_EQ(image.ImageType(), 0);
    EXPECT_EQ(image.handle(), gdip::GpImage{});
}

TEST_F(ImageCheck, IconEntriesDecodeUprightWithTheirMasks) {
    // 24 bits, 1 × 2, rows bottom first: blue (mask 0, opaque) under red (mask 1, transparent).
    const QByteArray masked =
        iconBitmap(1, 2, 24, {}, row({255, 0, 0, 0, 0, 0, 255, 0}), row({0x00, 0, 0, 0, 0x80, 0, 0, 0}));
    // Each 3-byte row is padded to 4 bytes. The first row given is the bottom one, so blue belongs
    // at y = 1 and red at y = 0; the 0x80 in the second mask row covers the red pixel.
    ASSERT_TRUE(load(iconFile({masked})));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeIcon);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat24bppRGB);
    EXPECT_EQ(alpha(pixel(image, 0, 0)), 0) << "mask bit 1: transparent";
    EXPECT_EQ(pixel(image, 0, 1), 0xFF0000FFu) << "mask bit 0: opaque blue, bottom row";
    EXPECT_TRUE(image.HoldsSourceStream()) << "the icon data stay with the image";

    // 2 bits, 4 × 1: indices 0, 1, 2, 3 pick four colours.
    const QByteArray twoBit = iconBitmap(4, 1, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                                         row({0x1B, 0, 0, 0}), QByteArray(4, '\0'));
    // 0x1B is 00 01 10 11 in binary, the indices 0 to 3 from left to right. GDI+ has no 2-bit
    // format, so the image is reported as 4-bit indexed.
    ASSERT_TRUE(load(iconFile({twoBit})));
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat4bppIndexed);
    EXPECT_EQ(pixel(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(image, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 2, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(image, 3, 0), 0xFF0000FFu);

    // 16 bits: five red bits set give 255, the value 30 gives 247.
    const QByteArray sixteen = iconBitmap(2, 1, 16, {}, row({0x00, 0x7C, 0x00, 0x78}), QByteArray(4, '\0'));
    // The pixels are stored low byte first: 0x7C00 has the red field 31, and 0x7800 has 30, which
    // scales to 30 × 255 / 31, about 247.
    ASSERT_TRUE(load(iconFile({sixteen})));
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat16bppRGB555);
    EXPECT_EQ(pixel(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 1, 0), 0xFFF70000u);

    // 32 bits with every alpha byte 0: fully transparent, no mask read.
    const QByteArray clear32 = iconBitmap(2, 2, 32, {}, QByteArray(16, '\x7f').replace(3, 1, "\0", 1), {});
    QByteArray zeroAlpha = clear32;
    // Alpha is the fourth byte of each pixel after the 40-byte header, so the loop clears offsets
    // 43, 47, 51 and 55.
    for (int i = 40 + 3; i < zeroAlpha.size(); i += 4) {
        zeroAlpha[i] = 0;
    }
    ASSERT_TRUE(load(iconFile({zeroAlpha})));
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(alpha(pixel(image, x, y)), 0);
        }
    }
}

TEST_F(ImageCheck, IconShowsItsFirstEntryAndRefusesBadEntries) {
    const QByteArray small = iconBitmap(16, 16, 1, {0, 0xFFFFFF}, QByteArray(64, '\0'), QByteArray(64, '\0'));
    const QByteArray large =
        iconBitmap(32, 32, 1, {0, 0xFFFFFF}, QByteArray(128, '\0'), QByteArray(128, '\0'));
    // The same two entries in both orders show that position decides, not size.
    ASSERT_TRUE(load(iconFile({small, large})));
    EXPECT_EQ(image.Width(), 16);
    ASSERT_TRUE(load(iconFile({large, small})));
    EXPECT_EQ(image.Width(), 32);

    // A sound first entry does not save a file whose second entry has 3
    // bits from being refused by the own decoder; GDI+'s icon decoder then
    // shows it as 32-bit ARGB (the own decoder would keep 1 bit).
    const QByteArray threeBits = iconBitmap(16, 16, 3, {}, QByteArray(64, '\0'), QByteArray(64, '\0'));
    ASSERT_TRUE(load(iconFile({small})));
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat1bppIndexed);
    // A PNG is loaded in between so that a refusal of the next file can be told from success: the
    // type then stays PNG and cannot be the icon loaded before.
    ASSERT_TRUE(load(encoded(solid(2, 2, Qt::red), "png")));
    // Either outcome is accepted, because it rests with GDI+'s icon decoder; what is fixed is the
    // state that goes with each.
    if (load(iconFile({small, threeBits}))) {
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypeIcon);
        EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppARGB);
    } else {
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypePng);
    }

    // A last entry pointing past the end: not the own decoder's; GDI+'s
    // icon decoder takes what it can and answers the icon code.
    QByteArray pastEnd = iconFile({small, small});
    // The offset skips the 6-byte header, the first 16-byte entry and 8 bytes of the second, then
    // one more to reach the second byte of the size. The true size of 176 (0xB0) becomes 0x7FB0,
    // or 32688, in a file of 390 bytes.
    pastEnd[6 + 16 + 8 + 1] = char(0x7f); // second entry's size, far past the end
    const bool loaded = load(pastEnd);
    if (loaded) {
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypeIcon);
        EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppARGB);
    } else {
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypePng);
    }
}

TEST_F(ImageCheck, PngIconEntryKeepsItsPixelsUpright) {
    // The four pixels all differ, so a flip in either direction or swapped colour channels would
    // show.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(load(iconFile({encoded(picture, "png")})));
    EXPECT_EQ(image.ImageType(), 38);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppARGB);
    EXPECT_EQ(pixel(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(image, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(alpha(pixel(image, 1, 1)), 0);
}

TEST_F(ImageCheck, AlphaBitmapsChooseTheirPixelFormat) {
    const struct {
        const char* name;
        QByteArray rows; // 2 × 1 pixels, blue, green, red, alpha
        // In premultiplied data no colour exceeds its alpha. Red 200 over alpha 128 therefore has
        // to be straight, while red 100 over 128 is taken as premultiplied.
        gdip::PixelFormat format;
    } cases[] = {
        {"every alpha 0: opaque", row({10, 20, 30, 0, 40, 50, 60, 0}), gdip::PixelFormat32bppRGB},
        {"every alpha 255", row({10, 20, 30, 255, 40, 50, 60, 255}), gdip::PixelFormat32bppRGB},
        {"alpha 128 under red 200: straight", row({0, 0, 200, 128, 0, 0, 0, 255}),
         gdip::PixelFormat32bppARGB},
        {"colours within alpha: premultiplied", row({0, 0, 100, 128, 0, 0, 0, 255}),
         gdip::PixelFormat32bppPARGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(bmp32(2, 1, c.rows)));
        EXPECT_EQ(image.ImageType(), cGDIpImage::TypeBmp);
        EXPECT_EQ(image.ColorFormat(), c.format);
        EXPECT_FALSE(image.HoldsSourceStream());
    }
    ASSERT_TRUE(load(bmp32(2, 1, row({10, 20, 30, 0, 40, 50, 60, 0}))));
    // The stored bytes 10, 20, 30 are blue, green, red, which read as 1E 14 0A in ARGB order.
    EXPECT_EQ(pixel(image, 0, 0), 0xFF1E140Au) << "alpha ignored";
    ASSERT_TRUE(load(bmp32(2, 1, row({0, 0, 200, 128, 0, 0, 0, 255}))));
    EXPECT_EQ(alpha(pixel(image, 0, 0)), 128);
    // The margin of 2 leaves room for rounding when the colour is converted on its way to the
    // bitmap.
    EXPECT_NEAR(red(pixel(image, 0, 0)), 200, 2);

    // Rows are stored bottom first; both paths come out upright.
    for (int a : {255, 128}) {
        // With 255 throughout, the bitmap is treated as opaque; with 128, the colour 255 exceeds
        // its alpha and the straight-alpha path is taken. Full red and blue are expected from
        // both.
        SCOPED_TRACE(a);
        ASSERT_TRUE(load(bmp32(1, 2, row({255, 0, 0, a, 0, 0, 255, a}))));
        EXPECT_EQ(red(pixel(image, 0, 0)), a == 255 ? 255 : 255) << "top row red";
        EXPECT_EQ(pixel(image, 0, 1) & 0xFF, a == 255 ? 255u : 255u) << "bottom row blue";
        EXPECT_EQ(red(pixel(image, 0, 1)), 0);
    }

    // Top-down rows (negative height) go to GDI+, which ignores alpha.
    QByteArray topDown = bmp32(2, 1, row({0, 0, 200, 128, 0, 0, 0, 255}));
    // Offset 22 is the height: 14 bytes of file header, then header size and width at 4 bytes
    // each. Four FF bytes are -1, and with a single row only the row order's sign changes.
    topDown.replace(22, 4, QByteArray("\xff\xff\xff\xff", 4));
    ASSERT_TRUE(load(topDown));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeBmp);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppRGB);
}

TEST_F(ImageCheck, IndexedImagesCopyLikeTheirPalettes) {
    // 8-bit BMPs of 4 × 1 pixels, one with 16 palette entries, one with 256.
    auto bmp8 = [](int entries) {
        QByteArray f("BM");
        // File header, info header, four bytes for each palette entry and one row of four pixels:
        // 122 bytes in total for 16 entries.
        le32(f, std::uint32_t(14 + 40 + 4 * entries + 4));
        le32(f, 0);
        le32(f, std::uint32_t(14 + 40 + 4 * entries));
        f += infoHeader(4, 1, 8, std::uint32_t(entries));
        for (int i = 0; i < entries; ++i) {
            // The first 16 entries are the same in both files and the rest is filler that no pixel
            // uses, so the two images must look alike. The mask drops qRgb's alpha, as the fourth
            // byte of a palette entry is 0.
            le32(f, i < 16 ? std::uint32_t(qRgb(i * 16, 255 - i * 16, i)) & 0xFFFFFF : 0x010203);
        }
        f += row({0, 5, 10, 15});
        return f;
    };
    QList<gdip::ARGB> seen[2];
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(load(bmp8(n == 0 ? 16 : 256)));
        EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat8bppIndexed);
        for (int x = 0; x < 4; ++x) {
            seen[n].append(pixel(image, x, 0));
        }
    }
    EXPECT_EQ(seen[0], seen[1]);
    // The second pixel has index 5: red 5 × 16 = 80, green 255 - 80 = 175, blue 5.
    EXPECT_EQ(seen[0][1], qRgb(80, 175, 5));
}

TEST_F(ImageCheck, FramesOfGifAndTiff) {
    ASSERT_TRUE(load(gif({10, 20, 30})));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeGif);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat8bppIndexed);
    ASSERT_NE(image.FrameInfo(), nullptr);
    EXPECT_EQ(image.FrameInfo()->Count(), 3);
    EXPECT_TRUE(image.FrameInfo()->Animated());
    // The file holds hundredths of a second and the list milliseconds, so 10 becomes 100. The list
    // is one longer than Count(), ending in a 10 that belongs to none of the three frames.
    EXPECT_EQ(image.FrameInfo()->Delays(), (QList<std::int32_t>{100, 200, 300, 10}));
    EXPECT_TRUE(image.HoldsSourceStream()) << "the GIF's handle still reads its frames";

    ASSERT_TRUE(load(encoded(solid(4, 3, Qt::red), "tiff")));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeTiff);
    ASSERT_NE(image.FrameInfo(), nullptr);
    EXPECT_EQ(image.FrameInfo()->Count(), 1);
    EXPECT_FALSE(image.FrameInfo()->Animated());
    EXPECT_FALSE(image.HoldsSourceStream()) << "a one-page TIFF is copied";
    // This is the bottom right corner of the 4 × 3 picture, so the copy has to reach its last row
    // and column.
    EXPECT_EQ(red(pixel(image, 3, 2)), 255);

    // Images without frames drop the frame information of the one before.
    ASSERT_TRUE(load(gif({1})));
    // Loading a GIF first gives the image frame information, so the null pointer after the next
    // load shows that it was dropped and not merely never set.
    ASSERT_TRUE(load(encoded(solid(2, 2, Qt::red), "png")));
    EXPECT_EQ(image.FrameInfo(), nullptr);
    ASSERT_TRUE(load(gif({1})));
    ASSERT_TRUE(load(iconFile({iconBitmap(1, 1, 24, {}, row({0, 0, 0, 0}), row({0, 0, 0, 0}))})));
    EXPECT_EQ(image.FrameInfo(), nullptr);
}

TEST_F(ImageCheck, MetafilesBecomeTransparentBitmapsAtScreenResolution) {
    ASSERT_TRUE(load(emf()));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeMetafile);
    EXPECT_EQ(image.ColorFormat(), gdip::PixelFormat32bppARGB);
    EXPECT_TRUE(image.HoldsSourceStream());
    EXPECT_EQ(alpha(pixel(image, 10, 10)), 0) << "untouched background is transparent";
    // Zero millimetres of device height leave no vertical resolution to work out a size from; the
    // load fails and the earlier metafile stays.
    EXPECT_FALSE(load(emf(0)));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeMetafile);
}

TEST_F(ImageCheck, HostileHeadersAreRefusedWithoutLargeAllocations) {
    // A 1-bit icon entry claiming 60000 × 60000 pixels with a few bytes.
    const QByteArray huge =
        iconBitmap(60000, 60000, 1, {0, 0xFFFFFF}, QByteArray(64, '\0'), QByteArray(64, '\0'));
    // GDI+ may refuse the entry or show it at a small size; both are accepted as long as the
    // claimed 60000 pixels are not believed.
    if (load(iconFile({huge}))) {
        EXPECT_LE(image.Width(), 256) << "GDI+'s icon decoder goes by the directory's size bytes";
    }
    QByteArray bmp = bmp32(1, 1, QByteArray(4, '\0'));
    // Width and height lie at offsets 18 and 22, low byte first: 60000 is 0xEA60, stored as 60 EA
    // 00 00. At 4 bytes a pixel the claim comes to 14.4 billion bytes.
    bmp.replace(18, 8, QByteArray("\x60\xea\x00\x00\x60\xea\x00\x00", 8)); // 60000 × 60000
    EXPECT_FALSE(load(bmp));
    // Width × height × 4 beyond 64 bits: refused before it is multiplied out.
    bmp.replace(18, 8, QByteArray("\xff\xff\xff\x7f\xff\xff\xff\x7f", 8));
    EXPECT_FALSE(load(bmp));
    EXPECT_FALSE(load(pngClaiming(60000, 60000)));
    // One extreme side is enough: a single row of 2147483647 pixels still needs over 8 GB at 4
    // bytes each.
    EXPECT_FALSE(load(pngClaiming(0x7fffffff, 1)));
}

// Kilobytes of a field of /proc/self/status ("VmData").
long long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            // A line reads like "VmData:   1234 kB"; after trimming, the part before the first
            // space is the number. An unreadable file or a missing field gives -1.
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// While it lives, the process may take only `headroom` more bytes of data
// memory (heap and private mappings; a mapping of a file for reading does not
// count): an allocation beyond that fails.
class DataMemoryLimit {
public:
    explicit DataMemoryLimit(long long headroom) {
        EXPECT_EQ(::getrlimit(RLIMIT_DATA, &previous_), 0);
        rlimit limit = previous_;
        // The kernel reports kilobytes and the limit is in bytes. Only the soft limit is lowered;
        // the hard one stays, so an unprivileged process can raise the soft limit again in the
        // destructor.
        limit.rlim_cur = rlim_t(statusKb("VmData") * 1024 + headroom);
        EXPECT_EQ(::setrlimit(RLIMIT_DATA, &limit), 0);
    }
    // Without this the lowered limit would stay in force for the tests that follow in the same
    // process.
    ~DataMemoryLimit() { ::setrlimit(RLIMIT_DATA, &previous_); }
    DataMemoryLimit(const DataMemoryLimit&) = delete;
    DataMemoryLimit& operator=(const DataMemoryLimit&) = delete;

private:
    rlimit previous_{};
};

// A picture at the start of a file that goes on for gigabytes (a sparse
// file: the rest is a hole) is judged by the picture, with memory for the
// picture alone; the file's bytes are neither read nor copied.
TEST_F(ImageCheck, LargeFilesCostThePictureNotTheFile) {
    const QImage picture = solid(64, 48, QColor(10, 200, 30));
    const qint64 twoGiB = (qint64(1) << 31) - 1;
    QByteArray icon = iconFile({encoded(picture, "png")});
    QByteArray entrySize;
    // The directory takes 6 + 16 = 22 bytes, and the entry is said to fill the rest: 2147483647 -
    // 22 = 2147483625.
    le32(entrySize, std::uint32_t(twoGiB - 22)); // the entry runs to the end of the file
    // The entry's size field lies 8 bytes into the directory entry, which follows the 6-byte
    // header.
    icon.replace(6 + 8, 4, entrySize);
    const struct {
        const char* name;
        QByteArray start;
        qint64 size;
        std::int32_t type;
        int width, height;
    } cases[] = {
        {"JPEG in 4 GiB less one byte", encoded(picture, "jpeg"), (qint64(1) << 32) - 1, cGDIpImage::TypeJpeg,
         64, 48},
        {"PNG", encoded(picture, "png"), twoGiB, cGDIpImage::TypePng, 64, 48},
        {"GIF", gif({1, 2}), twoGiB, cGDIpImage::TypeGif, 1, 1},
        {"BMP", encoded(picture, "bmp"), twoGiB, cGDIpImage::TypeBmp, 64, 48},
        {"icon with a PNG entry as long as the file", icon, twoGiB, cGDIpImage::TypeIcon | 32, 64, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("large"), c.start);
        // Growing the file adds a hole that reads as zeros, so gigabytes are claimed with little
        // disk space used.
        ASSERT_TRUE(QFile::resize(path, c.size));
        // The peak of resident memory starts again from here; pages of the
        // file that were looked at would count in it.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly));
        // Writing 5 makes Linux reset the process's peak resident size (VmHWM) to the current
        // value; otherwise an earlier test's peak would be measured.
        ASSERT_EQ(clearRefs.write("5"), 1);
        clearRefs.close();
        const long long residentBefore = statusKb("VmRSS");
        {
            // 256 MiB is far below the file sizes, so copying the file into memory would fail the
            // load. The inner scope lifts the limit before the checks below.
            DataMemoryLimit limit(qint64(256) << 20);
            EXPECT_TRUE(image.LoadPicture_FileName(path, token, true));
        }
        // Both values are in kB, so the bound is 64 MiB. It catches file pages that were mapped
        // and read, which the data limit does not count.
        EXPECT_LT(statusKb("VmHWM") - residentBefore, 64 * 1024) << "kB of resident memory added";
        EXPECT_EQ(image.ImageType(), c.type);
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        // The image is released before its file is removed and before the next case takes its
        // baseline. After the last case it also leaves the image empty, which the TypeNone check
        // at the end relies on.
        image.Clear();
        QFile::remove(path);
    }
    // From 4 GiB on a file is refused, whatever its start.
    const QString path = file(QStringLiteral("huge.jpg"), encoded(picture, "jpeg"));
    // One byte more than the largest case above, which loads, so the two together fix the exact
    // boundary.
    ASSERT_TRUE(QFile::resize(path, qint64(1) << 32));
    EXPECT_FALSE(image.LoadPicture_FileName(path, token, true));
    EXPECT_EQ(image.ImageType(), cGDIpImage::TypeNone);
}

TEST(GDIpToken, ImagesKeepGdiPlusRunningUntilTheyLetGo) {
    // Counts are compared with this starting value, so images alive elsewhere in the process do
    // not disturb the test.
    const int liveBefore = gdip::LiveImageCount();
    auto token = std::make_shared<cGDIpToken>();
    // The weak pointer watches the token without keeping it alive.
    std::weak_ptr<cGDIpToken> watch = token;
    {
        cGDIpImage image;
        ASSERT_TRUE(image.LoadPicture_Stream(encoded(solid(3, 3, Qt::red), "png"), token, true));
        token.reset(); // the program state lets go first
        // The image holds a share of the token, so dropping the test's own reference does not end
        // it.
        EXPECT_FALSE(watch.expired());
        EXPECT_NE(watch.lock()->Token(), 0);
        // Replacing the picture under the same token must not release the token in between.
        EXPECT_TRUE(image.LoadPicture_Stream(gif({1, 1}), watch.lock(), true));
        EXPECT_GT(gdip::LiveImageCount(), liveBefore);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(gdip::LiveImageCount(), liveBefore);
}

namespace {
// Notes its id in a shared log when cleared, which makes the order of calls visible. The log is
// held by reference and has to outlive the token.
struct RecordingUser final : cGDIpUser {
    explicit RecordingUser(QList<int>& log, int id) : log(log), id(id) {}
    void Clear() override { log.append(id); }
    QList<int>& log;
    int id;
};
} // namespace

TEST(GDIpToken, ReleaseClearsRemainingUsersLastToFirst) {
    QList<int> log;
    // The users are declared outside the token's scope because its destructor still calls Clear()
    // on those registered.
    RecordingUser a(log, 1), b(log, 2), c(log, 3);
    {
        cGDIpToken token;
        token.AddUser(&a);
        token.AddUser(&b);
        token.AddUser(&b); // once only
        token.AddUser(&c);
        token.RemoveUser(&a);
        // A null user is accepted and changes nothing. What remains is 2 and then 3, cleared in
        // reverse as 3, 2; the second AddUser(&b) adds no further call.
        token.RemoveUser(nullptr);
    }
    EXPECT_EQ(log, (QList<int>{3, 2}));
}
