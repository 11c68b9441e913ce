// Tests of the photo set: fingerprints, accepted files, order and the text fields.

#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"
#include "shell/clsTray.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Returns the file bytes of a generated picture. They differ with format and size, so tests pass
// distinct widths (10, 11, 20, 21) when the set must not take two photos for duplicates.
QByteArray encode(const char* format, int width = 32, int height = 24) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    // One dot per column: x % height keeps the row valid for any width. With height 24, column 30
    // gets row 6 and a red value of 210.
    for (int x = 0; x < width; ++x) {
        image.setPixel(x, x % height, qRgb(x * 7 % 256, 40, 90));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and this function must
    // return the bytes.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A one-frame 1x1 GIF built byte by byte (Qt writes no GIF).
QByteArray tinyGif() {
    return QByteArray::fromHex("474946383961010001008000000000"
                               "00ffffff2c000000000100010000020244"
                               "01003b");
}

// A JPEG padded after its end with seeded random bytes to exactly `size`
// bytes; decoders stop at the end marker, the fingerprint sees the padding.
QByteArray paddedJpeg(qint64 size, quint32 seed) {
    QByteArray bytes = encode("JPEG", 64, 48);
    // A fixed seed gives the same padding on each run, so a failing size can be reproduced.
    QRandomGenerator random(seed);
    // The loop only grows the array: a picture already longer than `size` comes back at its own
    // length.
    while (bytes.size() < size) {
        bytes.append(static_cast<char>(random.bounded(256)));
    }
    return bytes;
}

// Runs the script once for all the paths and returns its non-empty output lines. Callers compare
// by index, so the script has to print one line per path in the order given.
QStringList independentFingerprints(const QStringList& paths) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(FINGERPRINT_SCRIPT)} + paths);
    // A process that fails to start or runs beyond 30 seconds is recorded here, and the output so
    // far is still returned; the caller's count check stops the comparison.
    EXPECT_TRUE(python.waitForFinished(30000));
    return QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives each test its own temporary folder, a fresh program state and an empty photo set. Message
// boxes are answered with OK and recorded, so a test can prove that a refusal was silent.
class PhotoSet : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the whole record first; the token and the data path set below would be lost if
        // it came later.
        ProgramState = ProgramStateRecord{};
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.strDataPath = tmp.programFolder() + u"Data/"_qs;
        QDir().mkpath(ProgramState.strDataPath);
        tray = std::make_unique<clsTray>();
        platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes.append(r);
            return platform::ui::MsgBoxResult::OK;
        });
    }
    void TearDown() override {
        // The presenter holds `this`, so it is removed before the fixture goes. The tray is then
        // destroyed while the program state still holds the image token.
        platform::ui::setMessageBoxPresenter({});
        tray.reset();
        ProgramState = ProgramStateRecord{};
    }
    QString file(const QString& name, const QByteArray& content) {
        return tmp.writeFile(u"photos/"_qs + name, content);
    }
    // Each call puts a new document in place; BadRemarksFiles relies on this to change it between
    // two AddPhoto calls.
    void writeRemarks(const QByteArray& xml) {
        tmp.writeFile(u"data/Korvanti/Zembra/Data/Remarks.xml"_qs, xml);
    }

    TempProgramFolder tmp;
    std::unique_ptr<clsTray> tray;
    QList<platform::ui::MessageBoxRequest> boxes;
};

TEST_F(PhotoSet, FingerprintSamplesAgreeWithAnIndependentComputation) {
    QStringList paths;
    // The sizes lie around the limits of the sampling: 30000 is three samples of 10000 bytes, and
    // 40003 and 40004 cover an odd and an even length with gaps between the samples.
    for (const qint64 size : {100, 29999, 30000, 30001, 30002, 40003, 40004, 1234567}) {
        paths.append(
            file(QStringLiteral("size%1.jpg").arg(size), paddedJpeg(size, static_cast<quint32>(size))));
    }
    const QStringList expected = independentFingerprints(paths);
    // Fatal, because a script that printed fewer lines would make expected[i] run past the end
    // below.
    ASSERT_EQ(expected.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(tray->GetMD5Hash(paths[i], true), expected[i]) << paths[i].toStdString();
    }
    // With false the text itself is hashed, not a file of that name. This is the standard MD5 test
    // value for "abc", in upper-case hex.
    EXPECT_EQ(tray->GetMD5Hash(u"abc"_qs, false), u"900150983CD24FB0D6963F7D28E17F72"_qs);
}

// The fingerprint is seen through AddPhoto: a changed copy that is refused was changed outside the
// samples, and one that is accepted was changed inside them.
TEST_F(PhotoSet, SamplesSkipTheLastByteAndTheUnsampledMiddle) {
    // 40003 bytes: samples from positions 1, 15002 and 30003; the last byte and
    // positions 10001-15001 and 25002-30002 are outside them.
    const QByteArray base = paddedJpeg(40003, 7);
    // Positions count from 1, hence the subtraction. XOR with a non-zero value changes the byte
    // whatever it held before.
    auto changedAt = [&](qsizetype position) {
        QByteArray b = base;
        b[position - 1] = static_cast<char>(b[position - 1] ^ 0x5A);
        return b;
    };
    ASSERT_TRUE(tray->AddPhoto(file(u"base.jpg"_qs, base)));
    EXPECT_FALSE(tray->AddPhoto(file(u"copy.JPG"_qs, base))) << "same content under another name";
    EXPECT_FALSE(tray->AddPhoto(file(u"last.jpg"_qs, changedAt(40003)))) << "only the last byte differs";
    EXPECT_FALSE(tray->AddPhoto(file(u"gap1.jpg"_qs, changedAt(12000))));
    EXPECT_FALSE(tray->AddPhoto(file(u"gap2.jpg"_qs, changedAt(30002))));
    // 15002 is the first byte of the middle sample and 40002 the last byte of the third (30003 +
    // 9999), so both edges are tested.
    EXPECT_TRUE(tray->AddPhoto(file(u"mid.jpg"_qs, changedAt(15002)))) << "inside the middle sample";
    EXPECT_TRUE(tray->AddPhoto(file(u"tail.jpg"_qs, changedAt(40002)))) << "inside the last sample";
    // The base photo plus the two changed inside a sample.
    EXPECT_EQ(tray->Count(), 3);
    EXPECT_TRUE(boxes.isEmpty()) << "refusals show nothing";
}

// All cases go into one set, which refuses known content. Each accepted case therefore needs bytes
// of its own, through another width or, for the second GIF, an extra byte at the end.
TEST_F(PhotoSet, ExtensionAndContentDecideTogether) {
    struct Case {
        const char16_t* name;
        QByteArray content;
        bool accepted;
    };
    const Case cases[] = {
        {u"a.jpg", encode("JPEG"), true},
        {u"b.Jpeg", encode("JPEG", 33), true},
        {u"c.PNG", encode("PNG"), true},
        {u"d.bmp", encode("BMP"), true},
        {u"e.gif", tinyGif(), true},
        {u"f.JPG", encode("PNG", 34), true},   // a PNG named .JPG
        {u"g.bmp", tinyGif() + "x", true},     // a GIF named .bmp
        {u"h.jpg", encode("TIFF"), false},     // a TIFF named .jpg
        {u"i.tif", encode("TIFF", 35), false}, // not one of the four extensions
        {u"j", encode("JPEG", 36), false},
        {u"k.jpg", "not an image at all", false},
        {u"l.jpg", "", false},
        {u"m.jpg.txt", encode("JPEG", 37), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tray->AddPhoto(file(QString::fromUtf16(c.name), c.content)), c.accepted)
            << QString::fromUtf16(c.name).toStdString();
    }
    // A folder whose name carries an accepted extension is refused like a missing file, without an
    // error.
    QDir().mkpath(tmp.root() + u"/photos/folder.jpg"_qs);
    EXPECT_FALSE(tray->AddPhoto(tmp.root() + u"/photos/folder.jpg"_qs));
    EXPECT_FALSE(tray->AddPhoto(tmp.root() + u"/photos/missing.jpg"_qs));
    // A name holding a NUL names no file; the photo whose name is the part
    // before the NUL is not read in its place.
    const QString cut = file(u"cut"_qs, encode("JPEG", 38));
    EXPECT_FALSE(tray->AddPhoto(cut + QChar(u'\0') + u".jpg"_qs));
    // Cases a to g; none of the refused ones left an entry behind.
    EXPECT_EQ(tray->Count(), 7);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PhotoSet, KeepsInsertionOrderAndEditsOnlyTheTextFields) {
    const QString a = file(u"a.png"_qs, encode("PNG", 10));
    const QString b = file(u"b.png"_qs, encode("PNG", 11));
    ASSERT_TRUE(tray->AddPhoto(a, u"ignored"_qs, u"first"_qs));
    ASSERT_TRUE(tray->AddPhoto(b, QString(), u"second"_qs));
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoFilePath), a);
    EXPECT_EQ(tray->PhotoInfo(1, clsTray::PhotoFilePath), b);
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoKey), tray->GetMD5Hash(a, true));
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoAttribution), QString()) << "no Remarks.xml: no attribution";
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoRemarks), u"first"_qs);
    // An unknown field number reads as an empty string, whereas an unknown photo index raises an
    // error.
    EXPECT_EQ(tray->PhotoInfo(0, 4), QString());

    tray->setPhotoInfo(1, clsTray::PhotoRemarks, u"new description"_qs);
    // Writes to the key or to an unknown field are dropped silently; the key must keep matching
    // the file's content.
    tray->setPhotoInfo(1, clsTray::PhotoKey, u"XYZ"_qs);
    tray->setPhotoInfo(1, 9, u"XYZ"_qs);
    EXPECT_EQ(tray->PhotoInfo(1, clsTray::PhotoRemarks), u"new description"_qs);
    EXPECT_EQ(tray->PhotoInfo(1, clsTray::PhotoKey), tray->GetMD5Hash(b, true));

    // The set holds two photos, so -1 and 2 are the nearest indexes outside the valid range 0 to
    // 1.
    for (const std::int32_t bad : {-1, 2}) {
        try {
            (void)tray->PhotoInfo(bad, clsTray::PhotoFilePath);
            FAIL() << bad;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    // Emptying the set must also forget the fingerprints, or the photo would be refused as a
    // duplicate.
    tray->RemoveAll();
    EXPECT_EQ(tray->Count(), 0);
    EXPECT_TRUE(tray->AddPhoto(a)) << "an emptied set takes the photo again";
}

TEST_F(PhotoSet, AttributionsComeFromRemarksByContent) {
    const QString a = file(u"a.png"_qs, encode("PNG", 20));
    const QString b = file(u"b.png"_qs, encode("PNG", 21));
    const QString c = file(u"c.png"_qs, encode("PNG", 22));
    // The fingerprints are computed first because the document below has to contain them.
    const QByteArray fa = tray->GetMD5Hash(a, true).toLatin1();
    const QByteArray fb = tray->GetMD5Hash(b, true).toLatin1();
    // The matched element is the one whose whole text is the fingerprint: an
    // "image" element holding it directly (its own attribution child must then
    // be empty, or the texts would not match), or any element whose parent
    // holds the attribution.
    writeRemarks("<Remarks>"
                 "<photo><md5>" +
                 fb +
                 "</md5><attribution>Photo by Ann</attribution></photo>"
                 "<image>" +
                 fa +
                 "<attribution></attribution></image>"
                 "</Remarks>");
    ASSERT_TRUE(tray->AddPhoto(a));
    ASSERT_TRUE(tray->AddPhoto(b));
    ASSERT_TRUE(tray->AddPhoto(c));
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoAttribution), QString());
    EXPECT_EQ(tray->PhotoInfo(1, clsTray::PhotoAttribution), u"Photo by Ann"_qs);
    EXPECT_EQ(tray->PhotoInfo(2, clsTray::PhotoAttribution), QString()) << "not listed";
    EXPECT_TRUE(boxes.isEmpty());
}

// Two kinds of bad document have different results: one that cannot be parsed costs only the
// attribution, while a well-formed one that lists the photo without an attribution makes AddPhoto
// fail.
TEST_F(PhotoSet, BadRemarksFiles) {
    const QString a = file(u"a.png"_qs, encode("PNG", 30));
    const QString b = file(u"b.png"_qs, encode("PNG", 31));
    writeRemarks("<Remarks><image>unclosed");
    EXPECT_TRUE(tray->AddPhoto(a)) << "a document that does not load gives no attribution";
    EXPECT_EQ(tray->PhotoInfo(0, clsTray::PhotoAttribution), QString());

    // The md5 element matches, but its parent has no attribution child. The resulting error ends
    // in a message box and a false result, not in an exception.
    writeRemarks("<Remarks><entry><md5>" + tray->GetMD5Hash(b, true).toLatin1() + "</md5></entry></Remarks>");
    EXPECT_FALSE(tray->AddPhoto(b));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt,
              u"Error 91 (Object variable or With block variable not set) in procedure AddPhoto of "
              u"Class Module clsTray"_qs);
    EXPECT_EQ(boxes[0].style, platform::ui::MsgBoxStyle::OKOnly);
    EXPECT_EQ(tray->Count(), 1) << "the set is unchanged";
}

// Covers a path that does not exist and one that names a folder. Either error number is accepted
// for either path.
TEST_F(PhotoSet, FingerprintOfAMissingOrUnreadableFileRaises) {
    for (const QString& path : {tmp.root() + u"/nothing.jpg"_qs, tmp.root()}) {
        try {
            (void)tray->GetMD5Hash(path, true);
            FAIL() << path.toStdString();
        } catch (const platform::RuntimeError& e) {
            EXPECT_TRUE(e.number() == 53 || e.number() == 75) << e.number();
        }
    }
}

} // namespace
