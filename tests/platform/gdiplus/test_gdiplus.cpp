// Tests of the GDI+ layer on Qt's image plugins: streams, start-up, frames, metafiles, decode limits and
// bitmaps.

#include "ImageFixtures.h"
#include "platform/gdiplus/GdiPlus.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace platform::gdiplus;

namespace {

// GDI+ running for the time of one test.
class GdiPlus : public ::testing::Test {
protected:
    // Starts the layer and stops the test when that fails, since decoding needs a running GDI+. A
    // started layer gives a token other than zero.
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
        ASSERT_NE(token, 0);
    }
    void TearDown() override {
        GdiplusShutdown(token);
        // The decode limit outlives a test that changes it, so the default is put back even when
        // an assertion ended the test early.
        SetDecodeLimit(DefaultDecodeLimit);
    }
    // The stream gets its own shared copy of the byte array, so callers may pass temporaries.
    static std::shared_ptr<IStream> streamOf(const QByteArray& bytes) {
        std::shared_ptr<IStream> s;
        EXPECT_EQ(CreateStreamOnHGlobal(std::make_shared<QByteArray>(bytes), true, &s), S_OK);
        return s;
    }
    // Decodes and compares the status in one step. After an expected refusal the result can be
    // ignored; after a success the caller disposes of the handle.
    GpImage decode(const QByteArray& bytes, Status expected = Ok) {
        GpImage image{};
        EXPECT_EQ(GdipLoadImageFromStream(streamOf(bytes), &image), expected);
        return image;
    }
    std::int32_t token = 0;
};

} // namespace

TEST(OleStream, GuidTextAndStreams) {
    char16_t buffer[40];
    // The text has 38 characters and needs a 39th place for the NUL, so a room of 38 writes
    // nothing and returns 0, and a larger one returns 39.
    EXPECT_EQ(StringFromGUID2(ImageFormatJPEG, buffer, 38), 0) << "no room for the NUL";
    ASSERT_EQ(StringFromGUID2(ImageFormatJPEG, buffer, 40), 39);
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}"));

    std::shared_ptr<IStream> s;
    // No memory block given means a new stream of size zero, not an error.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, true, &s), S_OK);
    EXPECT_EQ(GlobalSize(s->memory()), 0);
    ASSERT_EQ(CreateStreamOnHGlobal(std::make_shared<QByteArray>("abcdef"), true, &s), S_OK);
    char out[8] = {};
    std::uint32_t read = 0;
    std::uint64_t at = 0;
    // Two back from the end of six bytes is position 4, so a read of 8 gets the 2 bytes left and
    // still succeeds.
    ASSERT_EQ(s->Seek(-2, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at, 4u);
    ASSERT_EQ(s->Read(out, 8, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(QByteArray(out, 2), QByteArray("ef"));
    // A position before the start is refused.
    EXPECT_NE(s->Seek(-1, STREAM_SEEK_SET, nullptr), S_OK);
}

// A mapped file shows its bytes; views share them; when another writer cuts
// the file short while it is mapped, its lost pages read as zeros and mark
// the block damaged instead of ending the process. Mappings are released
// with their blocks, however many come and go.
TEST(OleStream, MappedFilesAndViews) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mapped"));
    const qsizetype pages = 4 * 65536; // beyond any page size
    QByteArray content(pages, 'x');
    content[0] = 'a';
    content[pages - 1] = 'z';
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }
    // Hands out a newly opened file for each mapping, because GlobalMapFile takes ownership of it.
    const auto open = [&path] {
        auto file = std::make_unique<QFile>(path);
        EXPECT_TRUE(file->open(QIODevice::ReadOnly));
        return file;
    };
    HGLOBAL mapped = GlobalMapFile(open());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(GlobalSize(mapped), pages);
    EXPECT_EQ(mapped->at(0), 'a');
    EXPECT_EQ(mapped->at(pages - 1), 'z');
    EXPECT_FALSE(GlobalMappingDamaged(mapped));
    // The last three bytes are two of the filling and the closing 'z'.
    const HGLOBAL view = GlobalView(mapped, pages - 3, 3);
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, QByteArray("xxz"));
    // Starts two bytes before the end and asks for three, one too many.
    EXPECT_FALSE(GlobalView(mapped, pages - 2, 3));
    EXPECT_FALSE(GlobalView(mapped, -1, 1));

    // Keeps the first 65536 bytes, so the last page is gone while the first, with its 'a', is
    // still backed by the file.
    ASSERT_TRUE(QFile::resize(path, 65536));
    EXPECT_EQ(mapped->at(pages - 1), '\0') << "a page the file no longer holds";
    EXPECT_TRUE(GlobalMappingDamaged(mapped));
    // The view shares the mapping, so damage found through the block shows through the view too.
    EXPECT_TRUE(GlobalMappingDamaged(view));
    EXPECT_EQ(mapped->at(0), 'a') << "the pages the file still holds";
    // Gives up one owner; the view still holds the mapping and its damage mark.
    mapped.reset();
    EXPECT_TRUE(GlobalMappingDamaged(view)) << "the view keeps the mapping";

    auto empty = std::make_unique<QFile>(dir.filePath(QStringLiteral("empty")));
    ASSERT_TRUE(empty->open(QIODevice::WriteOnly));
    // A file without bytes gives no block.
    EXPECT_FALSE(GlobalMapFile(std::move(empty)));
    for (int i = 0; i < 200; ++i) {
        // The block is released at the end of each round, so mappings that were kept by mistake
        // would pile up over 200 rounds.
        const HGLOBAL again = GlobalMapFile(open());
        ASSERT_TRUE(again) << i;
        EXPECT_FALSE(GlobalMappingDamaged(again));
    }
}

// Uses no fixture, so GDI+ has not been started here. Streams work all the same; decoding is what
// needs the start.
TEST(GdiPlusStartup, NothingDecodesWhileGdiPlusIsDown) {
    std::shared_ptr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(std::make_shared<QByteArray>(fixtures::gif({1})), true, &s), S_OK);
    GpImage image{};
    EXPECT_EQ(GdipLoadImageFromStream(s, &image), GdiplusNotInitialized);
    GdiplusStartupInput wrong;
    wrong.GdiplusVersion = 2;
    // Starts at 5 so that the zero checked below must have been written by the failed start.
    std::int32_t token = 5;
    EXPECT_EQ(GdiplusStartup(&token, &wrong, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(token, 0);
}

TEST_F(GdiPlus, GifFramesAndDelaysProperty) {
    // The delays include a zero and a value above 255, to check that neither is altered or cut to
    // one byte.
    const GpImage image = decode(fixtures::gif({7, 0, 300}));
    std::uint32_t count = 0;
    ASSERT_EQ(GdipImageGetFrameCount(image, &FrameDimensionTime, &count), Ok);
    EXPECT_EQ(count, 3u);
    // A GIF's frames lie along time, so asking by page fails.
    EXPECT_NE(GdipImageGetFrameCount(image, &FrameDimensionPage, &count), Ok);
    std::uint32_t size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), Ok);
    // The item's header and its values share one block. An array of 64-bit words gives it the
    // alignment the struct needs, and the extra word covers a size that is not a multiple of 8.
    auto buffer = std::make_unique<std::uint64_t[]>(size / 8 + 1);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.get());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), Ok);
    EXPECT_EQ(item->type, PropertyTagTypeLong);
    // Three frames with a four-byte delay each.
    ASSERT_EQ(item->length, 12u);
    const auto* v = static_cast<const std::uint8_t*>(item->value);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[4], 0);
    // The third delay starts at byte 8, lowest byte first: 44 + (1 << 8) is 300.
    EXPECT_EQ(v[8] | (v[9] << 8), 300);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(image, &format), Ok);
    EXPECT_EQ(format, PixelFormat8bppIndexed);
    EXPECT_EQ(GdipDisposeImage(image), Ok);
    EXPECT_NE(GdipDisposeImage(image), Ok) << "a disposed handle is gone";

    // Cut inside the last frame's data: that frame is not counted.
    const QByteArray cut = fixtures::gif({1, 1}).chopped(4);
    const GpImage partial = decode(cut);
    ASSERT_EQ(GdipImageGetFrameCount(partial, &FrameDimensionTime, &count), Ok);
    EXPECT_EQ(count, 1u);
    GdipDisposeImage(partial);
}

TEST_F(GdiPlus, MetafileHeadersGiveBoundsAndResolution) {
    const GpImage emf = decode(fixtures::emf());
    RectF bounds;
    Unit unit{};
    REAL dpiX = 0, dpiY = 0;
    ASSERT_EQ(GdipGetImageBounds(emf, &bounds, &unit), Ok);
    ASSERT_EQ(GdipGetImageHorizontalResolution(emf, &dpiX), Ok);
    ASSERT_EQ(GdipGetImageVerticalResolution(emf, &dpiY), Ok);
    // Pixels divided by the width in inches: 1024 over 320 mm is 81.28 dpi, and 768 over 240 mm
    // gives the same. The tolerance allows for REAL's rounding.
    EXPECT_NEAR(dpiX, 1024 * 25.4 / 320, 1e-3);
    EXPECT_NEAR(dpiY, 768 * 25.4 / 240, 1e-3);
    EXPECT_NEAR(bounds.Width, dpiX, 1e-3) << "one inch wide";
    GUID raw;
    ASSERT_EQ(GdipGetImageRawFormat(emf, &raw), Ok);
    EXPECT_EQ(raw, ImageFormatEMF);
    // A metafile is drawing records, not pixels, and the layer refuses to flip it.
    EXPECT_EQ(GdipImageRotateFlip(emf, RotateNoneFlipY), NotImplemented);
    GdipDisposeImage(emf);

    // A height of zero would mean a division by zero; the resolution is reported as 0 instead.
    const GpImage noHeight = decode(fixtures::emf(0));
    ASSERT_EQ(GdipGetImageVerticalResolution(noHeight, &dpiY), Ok);
    EXPECT_EQ(dpiY, 0);
    GdipDisposeImage(noHeight);

    const GpImage wmf = decode(fixtures::wmf());
    ASSERT_EQ(GdipGetImageBounds(wmf, &bounds, &unit), Ok);
    ASSERT_EQ(GdipGetImageHorizontalResolution(wmf, &dpiX), Ok);
    // 1440 units at 1440 to the inch make the picture one inch wide and, with 720, half an inch
    // high.
    EXPECT_EQ(bounds.Width, 1440);
    EXPECT_EQ(bounds.Height, 720);
    EXPECT_EQ(dpiX, 1440);
    ASSERT_EQ(GdipGetImageRawFormat(wmf, &raw), Ok);
    EXPECT_EQ(raw, ImageFormatWMF);
    GdipDisposeImage(wmf);
}

TEST_F(GdiPlus, DecodeLimitRefusesBeforeDecoding) {
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = fixtures::encoded(picture, "png");
    // The picture needs 100 * 100 * 4 = 40000 bytes. A limit of 39999 refuses it and a limit of
    // exactly 40000 lets it through.
    SetDecodeLimit(100 * 100 * 4 - 1);
    decode(png, OutOfMemory);
    SetDecodeLimit(100 * 100 * 4);
    GdipDisposeImage(decode(png));
    SetDecodeLimit(DefaultDecodeLimit);
    // At four bytes a pixel the claimed size is 14.4 GB, so the refusal has to come from the
    // header, under the default limit as well.
    decode(fixtures::pngClaiming(60000, 60000), OutOfMemory);
    // Bytes of no known format get a status of their own, apart from the one for size.
    decode(QByteArray("not an image at all"), UnknownImageFormat);
}

TEST_F(GdiPlus, LockedRowsMatchThePixelsInEveryForm) {
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Each channel follows a rule of its own, so swapped channels, rows or columns show
            // up: pixel (2, 1) is red 20, green 101, blue 7.
            picture.setPixel(x, y, qRgb(10 * x, 100 + y, 7));
        }
    }
    const GpImage image = decode(fixtures::encoded(picture, "png"));
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(image, &format), Ok);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    // The 24-bit form comes twice, to check that it still reads right after a 32-bit lock in
    // between.
    for (PixelFormat wanted : {PixelFormat24bppRGB, PixelFormat32bppARGB, PixelFormat24bppRGB}) {
        SCOPED_TRACE(wanted);
        BitmapData data;
        const Rect whole{0, 0, 3, 2};
        ASSERT_EQ(GdipBitmapLockBits(image, &whole, ImageLockModeRead, wanted, &data), Ok);
        // A second lock is refused while the first is held, and it must leave data usable, since
        // the loop below reads through it.
        EXPECT_EQ(GdipBitmapLockBits(image, &whole, ImageLockModeRead, wanted, &data), WrongState);
        const int bytes = wanted == PixelFormat24bppRGB ? 3 : 4;
        for (int y = 0; y < 2; ++y) {
            // Rows are stepped by the stride, because three 24-bit pixels take 9 bytes and a row
            // may be padded beyond that.
            const auto* rowBytes = static_cast<const std::uint8_t*>(data.Scan0) + y * data.Stride;
            for (int x = 0; x < 3; ++x) {
                // The bytes of a pixel lie in the order blue, green, red.
                EXPECT_EQ(rowBytes[x * bytes + 0], 7);
                EXPECT_EQ(rowBytes[x * bytes + 1], 100 + y);
                EXPECT_EQ(rowBytes[x * bytes + 2], 10 * x);
            }
        }
        ASSERT_EQ(GdipBitmapUnlockBits(image, &data), Ok);
    }
    ARGB c = 0;
    ASSERT_EQ(GdipBitmapGetPixel(image, 2, 1, &c), Ok);
    EXPECT_EQ(c, 0xFF000000u | qRgb(20, 101, 7));
    // Valid columns are 0 to 2, so 3 is the first one outside.
    EXPECT_NE(GdipBitmapGetPixel(image, 3, 0, &c), Ok);
    GdipDisposeImage(image);
}

TEST_F(GdiPlus, BottomUpSectionsBecomeUprightBitmaps) {
    const HDC screen = GetDC(HWND{});
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    BITMAPINFO info;
    info.bmiHeader.biWidth = 1;
    // A positive height makes the section bottom-up: its first row in memory is the lowest one of
    // the picture.
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, HBITMAP{});
    auto* b = static_cast<std::uint8_t*>(bits);
    b[0] = 255;     // first stored row: the bottom one, blue
    // One 24-bit pixel takes 3 bytes and the row is padded to 4, so the second row starts at 4 and
    // its red byte is at 6.
    b[4 + 2] = 255; // second: the top one, red
    GpBitmap bitmap{};
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section, nullptr, &bitmap), Ok);
    // The section goes before the bitmap is read, so the bitmap must not depend on its handle.
    DeleteObject(section);
    ARGB c = 0;
    ASSERT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &c), Ok);
    // The red row was stored second and must come out on top.
    EXPECT_EQ(c, 0xFFFF0000u);
    ASSERT_EQ(GdipImageRotateFlip(bitmap, RotateNoneFlipY), Ok);
    ASSERT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &c), Ok);
    EXPECT_EQ(c, 0xFF0000FFu);
    GdipDisposeImage(bitmap);

    info.bmiHeader.biWidth = 60000;
    info.bmiHeader.biHeight = 60000;
    // 180000 bytes a row times 60000 rows is 10.8 GB. The refusal also clears the bits pointer,
    // which still held the first section's rows.
    EXPECT_EQ(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0), HBITMAP{});
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biWidth = 1;
    // One pixel of 3 bits makes a four-byte row, about 240 KB over the height still set, so it is
    // the bit depth that is refused and not the size.
    info.bmiHeader.biBitCount = 3;
    EXPECT_EQ(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0), HBITMAP{});
    ReleaseDC(HWND{}, screen);
}

// Photos large enough to live in memory of their own (several MiB of rows),
// in colour and grey, with widths that do and do not fill whole groups of
// four pixels: the decoded rows, locked in 24-bit and in the image's own
// form, are Qt's own decode of the same file byte for byte.
TEST_F(GdiPlus, LargeJpegRowsAreQtsDecode) {
    struct Case {
        int width;
        bool grey;
    };
    // 1500 divides by four, 1499 leaves three pixels over and 2101 leaves one, so both kinds of
    // row end are covered.
    for (const Case& c : {Case{1500, false}, Case{1499, false}, Case{2101, true}}) {
        SCOPED_TRACE(c.width);
        const int height = 1000;
        QImage picture(c.width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < c.width; ++x) {
                // The masks keep the channels within a byte, and the mixed patterns make a shifted
                // row or column visible.
                row[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
            }
        }
        if (c.grey) {
            picture = picture.convertToFormat(QImage::Format_Grayscale8);
        }
        const QByteArray jpeg = fixtures::encoded(picture, "jpeg", 90);
        // JPEG loses detail, so the comparison is with Qt's decode of the same bytes and not with
        // the picture drawn above.
        const QImage reference = QImage::fromData(jpeg, "jpeg");
        ASSERT_FALSE(reference.isNull());
        const GpImage image = decode(jpeg);
        PixelFormat format = 0;
        ASSERT_EQ(GdipGetImagePixelFormat(image, &format), Ok);
        // A grey JPEG is reported as 8-bit indexed, which makes its locked rows one byte a pixel.
        ASSERT_EQ(format, c.grey ? PixelFormat8bppIndexed : PixelFormat24bppRGB);

        BitmapData data;
        const Rect whole{0, 0, c.width, height};
        ASSERT_EQ(GdipBitmapLockBits(image, &whole, ImageLockModeRead, format, &data), Ok);
        const int bytes = c.grey ? 1 : 3;
        // Differences are counted and checked once, as one message a pixel could mean millions of
        // them.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + qsizetype(y) * data.Stride;
            for (int x = 0; x < c.width; ++x) {
                const QRgb want = reference.pixel(x, y);
                const std::uint8_t* got = row + x * bytes;
                if (c.grey ? got[0] != qGray(want)
                           : (got[0] != qBlue(want) || got[1] != qGreen(want) || got[2] != qRed(want))) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        ASSERT_EQ(GdipBitmapUnlockBits(image, &data), Ok);
        // After the 24-bit lock repacked the rows, a 32-bit lock still reads
        // the same picture.
        ASSERT_EQ(GdipBitmapLockBits(image, &whole, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
        // The stride is in bytes and the pointer steps in four-byte pixels, so it is divided by 4
        // to reach the last row.
        const auto* last = static_cast<const QRgb*>(data.Scan0) + qsizetype(height - 1) * (data.Stride / 4);
        EXPECT_EQ(last[c.width - 1], reference.pixel(c.width - 1, height - 1) | 0xFF000000u);
        ASSERT_EQ(GdipBitmapUnlockBits(image, &data), Ok);
        GdipDisposeImage(image);
    }
}

// Qt's allocation limit counts in whole MiB: a photo above the limit's last
// whole MiB is refused by Qt's decoder (a failed read) even though the
// layer's own byte limit allows it, whether or not the decoder is handed
// memory.
TEST_F(GdiPlus, QtsAllocationLimitStillRefusesWhatItRefused) {
    QImage picture(1200, 1150, QImage::Format_RGB32); // 5.26 MiB at 32 bits
    picture.fill(qRgb(40, 80, 120));
    const QByteArray jpeg = fixtures::encoded(picture, "jpeg");
    // 5.5 MiB is above the 5.26 MiB needed, so the layer's own limit passes, but in whole MiB it
    // is 5, too little for Qt. The failure is then InvalidParameter and not OutOfMemory.
    SetDecodeLimit((qint64(5) << 20) + (qint64(512) << 10));
    decode(jpeg, InvalidParameter);
    // Six whole MiB are enough for both limits.
    SetDecodeLimit(qint64(6) << 20);
    GdipDisposeImage(decode(jpeg));
}

// A bitmap made from a large section shares its rows: a write to either
// through the layer leaves the other as it was, and the bitmap outlives the
// section.
TEST_F(GdiPlus, BitmapAndSectionPartOnTheFirstWrite) {
    const int width = 1500, height = 1000; // 4.5 MB of 24-bit rows
    const HDC screen = GetDC(HWND{});
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first in memory, so b[0] belongs to the top left pixel.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, HBITMAP{});
    auto* b = static_cast<std::uint8_t*>(bits);
    // Rows are rounded up to four bytes; 1500 pixels take 4500, which needs no padding.
    const qsizetype stride = ((24 * width + 31) / 32) * 4;
    EXPECT_EQ(std::count(b, b + stride * height, 0), stride * height) << "a new section reads as zero";
    b[0] = 255;                   // top left: blue
    b[(width - 1) * 3 + 2] = 255; // top right: red
    GpBitmap bitmap{};
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section, nullptr, &bitmap), Ok);
    // Reads one pixel and records a failure without leaving the test, since a lambda that returns
    // a value cannot use ASSERT.
    auto pixel = [&](GpBitmap of, int x, int y) {
        ARGB c = 0;
        EXPECT_EQ(GdipBitmapGetPixel(of, x, y, &c), Ok);
        return c;
    };

    // The bitmap is written (mirrored): the section keeps its rows.
    ASSERT_EQ(GdipImageRotateFlip(bitmap, RotateNoneFlipX), Ok);
    // Mirroring swaps the two corners: red is now on the left and blue on the right.
    EXPECT_EQ(pixel(bitmap, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(bitmap, width - 1, 0), 0xFF0000FFu);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[(width - 1) * 3 + 2], 255);
    // Would be 255 had the mirroring written the red corner into the section's rows.
    EXPECT_EQ(b[2], 0);

    // A second bitmap from the section; the section is painted on: the
    // bitmap keeps the picture it was made from.
    GpBitmap second{};
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section, nullptr, &second), Ok);
    GpBitmap black{};
    // Made without rows of its own; the drawing below stretches it over the section's top row,
    // where the two coloured corners lie.
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppRGB, nullptr, &black), Ok);
    const HDC memoryDc = CreateCompatibleDC(screen);
    // The earlier bitmap is kept so that it can be selected back, which frees the section from the
    // context before the context is deleted.
    const HBITMAP previous = SelectObject(memoryDc, section);
    GpGraphics onSection{};
    ASSERT_EQ(GdipCreateFromHDC(memoryDc, &onSection), Ok);
    ASSERT_EQ(
        GdipDrawImageRectRectI(onSection, black, 0, 0, width, 1, 0, 0, 2, 2, UnitPixel, {}, nullptr, nullptr),
        Ok);
    GdipDeleteGraphics(onSection);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    // The second bitmap was made before the painting, so it still has blue on the left and red on
    // the right.
    EXPECT_EQ(pixel(second, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(second, width - 1, 0), 0xFFFF0000u);
    // Painting must reach the memory behind the pointer given at creation, even though a bitmap
    // shared those rows until then.
    EXPECT_EQ(b[0], 0) << "the painting lands in the rows the section handed out";
    EXPECT_EQ(b[(width - 1) * 3 + 2], 0);

    DeleteObject(section);
    // Reads the last pixel after the section is deleted; it is the opaque black of rows that began
    // as zero.
    EXPECT_EQ(pixel(second, width - 1, height - 1), 0xFF000000u) << "the bitmap outlives the section";
    EXPECT_EQ(pixel(bitmap, width - 1, 0), 0xFF0000FFu);
    GdipDisposeImage(black);
    GdipDisposeImage(second);
    GdipDisposeImage(bitmap);
    ReleaseDC(HWND{}, screen);
}

// A lock into the caller's rows writes the image there at the caller's
// stride: a JPEG is decoded straight into them, other images are written in
// the asked form; rows too short for the image are refused. The image itself
// reads the same afterwards.
TEST_F(GdiPlus, LockIntoCallerRowsWritesTheImageThere) {
    QImage picture(23, 9, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The largest values are 242, 216 and 176, so nothing wraps within this size.
            picture.setPixel(x, y, qRgb(x * 11, y * 27, (x * y) & 0xFF));
        }
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"jpeg", fixtures::encoded(picture, "jpeg", 90)},
                          Case{"png", fixtures::encoded(picture, "png")}}) {
        SCOPED_TRACE(c.name);
        const QImage reference = QImage::fromData(c.bytes).convertToFormat(QImage::Format_RGB32);
        const GpImage image = decode(c.bytes);
        const Rect whole{0, 0, picture.width(), picture.height()};
        // The second flag tells the lock to use the Scan0 and Stride already set in data instead
        // of rows of its own.
        const std::uint32_t intoRows = ImageLockModeRead | ImageLockModeUserInputBuf;

        const int stride = 23 * 3 + 3; // a DIB's row: a multiple of four bytes
        // One byte more than the nine rows need, filled with 0xEE like the rest, serves as a mark
        // for writes past the end.
        std::vector<std::uint8_t> rows(std::size_t(stride) * 9 + 1, 0xEE);
        BitmapData data;
        data.Scan0 = rows.data();
        // 68 bytes cannot hold the 69 of a row of 23 pixels. The refusal must not leave the image
        // locked, or the next lock would fail.
        data.Stride = stride - 4;
        EXPECT_EQ(GdipBitmapLockBits(image, &whole, intoRows, PixelFormat24bppRGB, &data), InvalidParameter);
        data.Stride = stride;
        ASSERT_EQ(GdipBitmapLockBits(image, &whole, intoRows, PixelFormat24bppRGB, &data), Ok);
        // The rows must be the caller's own, not a copy that the layer put in their place.
        EXPECT_EQ(data.Scan0, rows.data());
        EXPECT_EQ(data.Width, 23u);
        EXPECT_EQ(data.Height, 9u);
        ASSERT_EQ(GdipBitmapUnlockBits(image, &data), Ok);
        int wrong = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 23; ++x) {
                // Steps by the caller's stride of 72, so the three padding bytes of a row are not
                // compared.
                const std::uint8_t* got = rows.data() + y * stride + x * 3;
                const QRgb want = reference.pixel(x, y);
                // Adds 1 for a pixel with a wrong channel and 0 for a right one.
                wrong += got[0] != qBlue(want) || got[1] != qGreen(want) || got[2] != qRed(want);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(rows.back(), 0xEE) << "nothing written past the last row";

        ARGB colour = 0;
        ASSERT_EQ(GdipBitmapGetPixel(image, 22, 8, &colour), Ok);
        // The last pixel, read from the image itself, shows that writing into foreign rows did not
        // change it.
        EXPECT_EQ(colour, reference.pixel(22, 8) | 0xFF000000u);
        GdipDisposeImage(image);
    }
}
