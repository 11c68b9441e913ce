// Photo file preparation: scaling on real images, the unchanged paths, the
// failure box, private temporary files, and the small text routines.
#include "platform/ui/MessageBox.h"
#include "support/QtPrinters.h"
#include "upload_server/modMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

QByteArray encoded(int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // The painter is a temporary that ends here, before the image is saved. The yellow corner
    // keeps the picture from being one flat colour.
    QPainter(&img).fillRect(0, 0, w / 3, h / 3, Qt::yellow);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return b.data();
}

// The file is closed when f goes out of scope, so its bytes are on disk before the caller uses the
// returned path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// The reader gets a buffer without a file name, so the format it reports comes from the bytes
// themselves. It is asked for before read, because QImageReader gives an empty format once the
// image has been consumed.
QImage decode(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b);
    if (format != nullptr) {
        *format = r.format();
    }
    return r.read();
}

// Records every box and answers OK; keeps the temporary folder of the
// process pointed at a folder of the test.
class FilePreparation : public ::testing::Test {
protected:
    void SetUp() override {
        // On Unix Qt takes its temporary folder from TMPDIR. Pointing it at tmp_ before any call
        // makes leftover files visible to the check in TearDown.
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        previous_ = platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes_.push_back(r);
            return platform::ui::MsgBoxResult::OK;
        });
    }
    void TearDown() override {
        platform::ui::setMessageBoxPresenter(previous_);
        qputenv("TMPDIR", oldTmp_);
        // Nothing of any call stays behind.
        EXPECT_TRUE(QDir(tmp_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    // Two folders are needed: the test's own photos go to dir_, so whatever is found in tmp_ at
    // the end was left by the code under test.
    QTemporaryDir dir_, tmp_;
    QByteArray oldTmp_;
    std::vector<platform::ui::MessageBoxRequest> boxes_;
    platform::ui::MessageBoxPresenter previous_;
};

} // namespace

TEST_F(FilePreparation, ScalesLargeImagesAndKeepsTheirFormat) {
    struct Case {
        int w, h, size;
        const char* format;
        QSize out;
    };
    // The size limits the longer side and the other side follows in proportion, rounded: 3000 x
    // 2000 at 1024 gives 2000 * 1024 / 3000 = 682.67, so 683. The 600 x 900 image is upright, so
    // its height becomes 300 and its width 200.
    const Case cases[] = {
        {3000, 2000, 1024, "jpeg", {1024, 683}},
        {600, 900, 300, "png", {200, 300}},
        {640, 480, 320, "bmp", {320, 240}},
    };
    for (const Case& c : cases) {
        const QString path =
            writeFile(dir_, QStringLiteral("p.%1").arg(QLatin1String(c.format)), encoded(c.w, c.h, c.format));
        QByteArray format;
        const QImage img = decode(modMain::GetResizedFileContent(path, c.size), &format);
        EXPECT_EQ(img.size(), c.out) << c.format;
        EXPECT_EQ(format, QByteArray(c.format));
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FilePreparation, GivesTheFileUnchangedWhenNoScalingIsDue) {
    struct Case {
        QString name;
        QByteArray bytes;
        std::int32_t size;
    };
    // A size of zero or less asks for no scaling, and an image whose longer side already equals
    // the limit, 800 here, is left alone too. The last three are no images, so their limit of 10
    // has no effect and no box appears. Comparing bytes also rules out a silent re-encoding at the
    // same size.
    const Case cases[] = {
        {QStringLiteral("a.jpg"), encoded(3000, 2000, "jpeg"), 0},
        {QStringLiteral("b.jpg"), encoded(300, 200, "jpeg"), -5},
        {QStringLiteral("c.png"), encoded(800, 600, "png"), 800},
        {QStringLiteral("d.jpg"), QByteArray("plain text in a file named like a photo\n"), 10},
        {QStringLiteral("e.bin"), QByteArray("\0\x01\x02\xff", 4), 10},
        {QStringLiteral("empty.jpg"), QByteArray(), 10},
    };
    for (const Case& c : cases) {
        const std::int32_t size = c.size;
        EXPECT_EQ(modMain::GetResizedFileContent(writeFile(dir_, c.name, c.bytes), size), c.bytes)
            << c.name.toStdString();
        EXPECT_EQ(size, c.size);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FilePreparation, AFileThatCannotBeReadShowsTheBoxAndGivesNothing) {
    const QString missing = dir_.filePath(QStringLiteral("gone.jpg"));
    EXPECT_TRUE(modMain::GetResizedFileContent(missing, 1024).isEmpty());
    ASSERT_EQ(boxes_.size(), 1u);
    // The whole text is compared, so the leading 0 and the missing space between path and error
    // are part of what callers see.
    EXPECT_EQ(boxes_[0].prompt,
              QStringLiteral("0") + missing +
                  QStringLiteral("Error 53 (File not found) in procedure GetResizedFileContent "
                                 "of Class Module clsFacebook"));
    EXPECT_EQ(boxes_[0].title, QStringLiteral("ZembraCom"));
    EXPECT_EQ(boxes_[0].style, 0);

    const QString locked = writeFile(dir_, QStringLiteral("locked.jpg"), encoded(100, 100, "jpeg"));
    // With just the write permission left, the file exists but cannot be read, which must be told
    // apart from a missing file.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        // Size 0 asks for no scaling, so this shows that a failed read is reported on the unscaled
        // path as well.
        EXPECT_TRUE(modMain::GetResizedFileContent(locked, 0).isEmpty());
        ASSERT_EQ(boxes_.size(), 2u);
        EXPECT_TRUE(boxes_[1].prompt.contains(QStringLiteral("Error 70 (Permission denied)")));
    }
}

TEST_F(FilePreparation, JobsRunningSideBySideNeverShareATemporaryFile) {
    // The widths run from 400 to 900 with a height of 300, so scaling to 200 gives six different
    // heights: 150, 120, 100, 86, 75 and 67. A thread that picked up another's temporary file
    // would end with a wrong height.
    std::vector<QString> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(
            writeFile(dir_, QStringLiteral("p%1.jpg").arg(i), encoded(400 + 100 * i, 300, "jpeg")));
    }
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<QSize> sizes(paths.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                // Each round overwrites the result, so the comparison after the joins sees the
                // fifth one.
                sizes[i] = decode(modMain::GetResizedFileContent(paths[i], 200)).size();
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const int w = 400 + 100 * int(i);
        EXPECT_EQ(sizes[i], QSize(200, int(std::lround(300.0 * 200 / w)))) << i;
    }
}

TEST(FilePreparationText, IsImageGoesByContent) {
    QTemporaryDir dir;
    EXPECT_TRUE(modMain::IsImage(writeFile(dir, QStringLiteral("x.txt"), encoded(10, 10, "jpeg"))));
    EXPECT_TRUE(modMain::IsImage(writeFile(dir, QStringLiteral("x.jpg"), encoded(10, 10, "png"))));
    EXPECT_TRUE(modMain::IsImage(writeFile(dir, QStringLiteral("x"), encoded(10, 10, "bmp"))));
    EXPECT_FALSE(modMain::IsImage(writeFile(dir, QStringLiteral("t.jpg"), "not an image")));
    // PPM is a real image that Qt can write, yet it is not accepted, so IsImage is narrower than
    // what Qt can decode.
    EXPECT_FALSE(modMain::IsImage(writeFile(dir, QStringLiteral("p.ppm"), encoded(10, 10, "ppm"))));
    EXPECT_FALSE(modMain::IsImage(dir.filePath(QStringLiteral("missing.png"))));
    // A folder and a null path give false like a missing file, so callers need no check of their
    // own first.
    EXPECT_FALSE(modMain::IsImage(dir.path()));
    EXPECT_FALSE(modMain::IsImage(QString()));
}

TEST(FilePreparationText, EncodeUtf8TrimsBlanksAndHasNoByteOrderMark) {
    // The literal is split before the e because a hexadecimal escape takes in as many digits as
    // follow, and e is one of them.
    EXPECT_EQ(modMain::ADO_EncodeUTF8(QStringLiteral("  Gr\u00fc\u00dfe  ")), QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                                                         "e"));
    EXPECT_EQ(modMain::ADO_EncodeUTF8(QStringLiteral("   ")), QByteArray());
    EXPECT_EQ(modMain::ADO_EncodeUTF8(QString()), QByteArray());
    EXPECT_EQ(modMain::ADO_EncodeUTF8(QStringLiteral("\ta b\t")), QByteArray("\ta b\t")); // only blanks go
    // A character stored as two UTF-16 units has to become one four-byte sequence, not two encoded
    // halves.
    EXPECT_EQ(modMain::ADO_EncodeUTF8(QStringLiteral(" \U0001F600 ")), QByteArray("\xf0\x9f\x98\x80"));
}

TEST(FilePreparationText, NameAndExtension) {
    struct Case {
        QString path, name, ext, extWithDot;
    };
    // The extension is what follows the last dot of the whole path, even across a slash, so /a.b/c
    // gives b/c while its name is c. Letter case is kept, x.tar.gz gives just gz, and without a
    // dot the result is empty even when the dot was asked for.
    const Case cases[] = {
        {QStringLiteral("/a/b.jpg"), QStringLiteral("b.jpg"), QStringLiteral("jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("b.jpg"), QStringLiteral("b.jpg"), QStringLiteral("jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("/a/b.JPG"), QStringLiteral("b.JPG"), QStringLiteral("JPG"), QStringLiteral(".JPG")},
        {QStringLiteral("/a.b/c"), QStringLiteral("c"), QStringLiteral("b/c"), QStringLiteral(".b/c")},
        {QStringLiteral("/a/"), QString(), QString(), QString()},
        {QStringLiteral("/a/x.tar.gz"), QStringLiteral("x.tar.gz"), QStringLiteral("gz"),
         QStringLiteral(".gz")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modMain::GetFileName(c.path), c.name) << c.path.toStdString();
        EXPECT_EQ(modMain::GetFileExtension(c.path, false), c.ext) << c.path.toStdString();
        EXPECT_EQ(modMain::GetFileExtension(c.path, true), c.extWithDot) << c.path.toStdString();
    }
}
