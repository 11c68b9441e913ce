// Tests of the photo-printing layer: one photo a page, orientation, fitting and copies.

#include "platform/ui/ModalShow.h"
#include "platform/wia/PhotoPrinting.h"
#include "support/LargeBmp.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A JPEG or PNG whose left part is one colour and right part another.
QString writePhoto(const QTemporaryDir& dir, const QString& name, QSize size, QColor left, QColor right,
                   int exifOrientation = 0) {
    // The right colour fills the whole image first and the loop then overwrites the left half, so
    // an odd width gives its middle column to the right colour. A size of {0, 0} yields a null
    // image: the save below writes nothing and the file ends up empty.
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x) {
            image.setPixelColor(x, y, left);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Names ending in .png are stored losslessly; every other name becomes a JPEG, whose colours
    // come back slightly changed.
    image.save(&buffer, name.endsWith(QStringLiteral(".png")) ? "png" : "jpeg", 95);
    if (exifOrientation != 0) {
        // An APP1 segment holding one orientation tag, right after the SOI marker.
        QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
        // The tag's value field is four bytes wide. The big-endian two-byte orientation sits at
        // its front and two zero bytes pad it; the four zero bytes after that say no further
        // directory follows.
        exif += char(0);
        exif += char(exifOrientation);
        exif += QByteArray(2, '\0');
        exif += QByteArray(4, '\0');
        QByteArray segment("\xFF\xE1", 2);
        // A JPEG segment's length counts its own two bytes but not the marker. Here 24 + 2 + 2 + 4
        // = 32 bytes of data give 34, written high byte first as 0x00 0x22.
        const int length = int(exif.size()) + 2;
        segment += char(length >> 8);
        segment += char(length & 0xFF);
        segment += exif;
        // Offset 2 exists only as a segment boundary in a JPEG, so an orientation may be passed
        // only with a name that does not end in .png.
        bytes.insert(2, segment);
    }
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// One rendered page, sampled by fractions of its size so that tests need not know the resolution.
// Scaling by width - 1 keeps 1.0 on the last pixel: in a 100 pixel row, 0.5 reads column 49.
struct Page {
    QImage image;
    [[nodiscard]] QColor at(double fx, double fy) const {
        return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    }
};

// JPEG compression and rendering both shift colours a little, so each channel may differ by up to
// 39. The pure colours and the white paper the tests tell apart differ by 255 in some channel.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Reads the count from pdfinfo's "Pages:" line. Gives -1 when no such line comes, which includes a
// tool that failed to start or a file it could not read.
int pdfPageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

QList<Page> pdfPages(const QTemporaryDir& dir, const QString& pdf) {
    QProcess p;
    // Twelve dots an inch make an A4 page about 99 by 140 pixels, enough for sampling flat colours
    // and quick to render.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("12"), QStringLiteral("-png"),
                                         pdf, dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(60000);
    QList<Page> pages;
    QDir d(dir.path());
    // The tool pads page numbers to equal width, so sorting by name gives page order. The photos
    // share this directory, so none may be named page*.png.
    for (const QString& f : d.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        pages.append({QImage(d.filePath(f))});
    }
    return pages;
}

class PhotoPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
            GTEST_SKIP() << "pdfinfo is not installed";
        }
    }
    // Must run before printPhotos. The fixed portrait A4 page is what the sampling positions in
    // the tests are worked out for.
    void printToPdf(QPrinter& printer) const {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf());
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    [[nodiscard]] QString pdf() const { return dir.filePath(QStringLiteral("out.pdf")); }
    QTemporaryDir dir;
};

TEST_F(PhotoPrinting, OnePhotoAPageInTheListsOrderUnreadableOnesSkipped) {
    const QStringList files{
        writePhoto(dir, QStringLiteral("red.jpg"), {300, 400}, Qt::red, Qt::red),
        dir.filePath(QStringLiteral("missing.jpg")),
        writePhoto(dir, QStringLiteral("not-an-image.jpg"), {0, 0}, Qt::red, Qt::red),
        writePhoto(dir, QStringLiteral("green.png"), {40, 60}, Qt::green, Qt::green),
        writePhoto(dir, QStringLiteral("blue.jpg"), {500, 700}, Qt::blue, Qt::blue),
    };
    // Ten bytes of padding make this a file that exists and has content but cannot be decoded,
    // unlike missing.jpg, which is not there at all.
    QFile(files[2]).resize(10);
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    QStringList leftOut;
    EXPECT_EQ(platform::wia::printPhotos(printer, files, &leftOut), 3);
    EXPECT_EQ(leftOut, (QStringList{files[1], files[2]}));
    ASSERT_EQ(pdfPageCount(pdf()), 3);
    const QList<Page> pages = pdfPages(dir, pdf());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(near(pages[0].at(0.5, 0.5), Qt::red));
    EXPECT_TRUE(near(pages[1].at(0.5, 0.5), Qt::green));
    EXPECT_TRUE(near(pages[2].at(0.5, 0.5), Qt::blue));
}

// A BMP above Qt's own allocation limit (36 megapixels: 144 MB decoded) but
// within the image check's, which the photo set accepts, prints. Qt's limit
// is set as a fresh process has it: nothing has raised it before.
TEST_F(PhotoPrinting, PhotosTheImageCheckAcceptsPrintAboveQtsOwnLimit) {
    QImageReader::setAllocationLimit(128);
    const QString bmp = support::writeLargeBmp(dir.filePath(QStringLiteral("large.bmp")), 6000, 6000);
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    QStringList leftOut;
    EXPECT_EQ(platform::wia::printPhotos(printer, {bmp}, &leftOut), 1);
    EXPECT_TRUE(leftOut.isEmpty());
    EXPECT_EQ(QImageReader::allocationLimit(), 128) << "Qt's limit is put back after printing";
    ASSERT_EQ(pdfPageCount(pdf()), 1);
    const QList<Page> pages = pdfPages(dir, pdf());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(near(pages[0].at(0.5, 0.5), Qt::red));
    // A square photo on A4 spans at most about 0.15 to 0.85 of the page's height, so 0.3 lies
    // inside it. Black there shows the photo itself was drawn, as bare paper would be white.
    EXPECT_TRUE(near(pages[0].at(0.5, 0.3), Qt::black));
}

TEST_F(PhotoPrinting, LandscapePhotoIsTurnedToPrintLarger) {
    // Wide photo, red left and blue right, on a portrait page: turned a
    // quarter clockwise its left half lands at the top of the page.
    const QStringList files{writePhoto(dir, QStringLiteral("wide.jpg"), {800, 400}, Qt::red, Qt::blue)};
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    ASSERT_EQ(platform::wia::printPhotos(printer, files), 1);
    const QList<Page> pages = pdfPages(dir, pdf());
    ASSERT_EQ(pages.size(), 1);
    // These heights tell a turned photo from an unturned one. Unturned, a 2:1 photo as wide as the
    // page would cover only about 0.32 to 0.68 of its height, leaving both points white.
    EXPECT_TRUE(near(pages[0].at(0.5, 0.25), Qt::red));
    EXPECT_TRUE(near(pages[0].at(0.5, 0.75), Qt::blue));
    // It fills the page's width when turned: the margins beside it are white.
    EXPECT_TRUE(near(pages[0].at(0.5, 0.5), Qt::red) || near(pages[0].at(0.5, 0.5), Qt::blue));
}

TEST_F(PhotoPrinting, PhotoStaysAsItsViewerShowsIt) {
    // Stored wide (red left, blue right) with the orientation "turn a quarter
    // anticlockwise to view": the viewer sees it tall, blue on top.
    const QStringList files{writePhoto(dir, QStringLiteral("tall.jpg"), {400, 200}, Qt::red, Qt::blue, 8)};
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    ASSERT_EQ(platform::wia::printPhotos(printer, files), 1);
    const QList<Page> pages = pdfPages(dir, pdf());
    ASSERT_EQ(pages.size(), 1);
    // Were the orientation ignored, the stored wide image would be turned clockwise like any
    // landscape photo and red would be on top. Blue on top shows the orientation was applied
    // before deciding whether to turn.
    EXPECT_TRUE(near(pages[0].at(0.5, 0.3), Qt::blue));
    EXPECT_TRUE(near(pages[0].at(0.5, 0.7), Qt::red));
}

TEST_F(PhotoPrinting, CopiesThePrinterCannotMakeArePrintedCollated) {
    const QStringList files{writePhoto(dir, QStringLiteral("a.jpg"), {100, 150}, Qt::red, Qt::red),
                            writePhoto(dir, QStringLiteral("b.jpg"), {100, 150}, Qt::blue, Qt::blue)};
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    printer.setCopyCount(2);
    // The test means something only if the printer cannot repeat pages itself; then printPhotos
    // has to, and its result counts every page printed: 2 photos by 2 copies is 4.
    ASSERT_FALSE(printer.supportsMultipleCopies());
    EXPECT_EQ(platform::wia::printPhotos(printer, files), 4);
    const QList<Page> pages = pdfPages(dir, pdf());
    ASSERT_EQ(pages.size(), 4);
    // Collated means whole sets follow each other; uncollated copies would come as red, red, blue,
    // blue.
    const QColor expected[] = {Qt::red, Qt::blue, Qt::red, Qt::blue};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(pages[i].at(0.5, 0.5), expected[i])) << i;
    }
}

TEST_F(PhotoPrinting, FifoInPlaceOfAPhotoIsSkippedWithoutBlocking) {
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer);
    EXPECT_EQ(platform::wia::printPhotos(printer, {fifo}), 0);
    // With nothing printable, not even an empty document may be left behind.
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(PhotoPrinting, WizardPrintsOnlyWhenTheDialogIsAccepted) {
    platform::wia::Vector files;
    files.Add(writePhoto(dir, QStringLiteral("a.jpg"), {100, 150}, Qt::green, Qt::green));
    const QString out = pdf();
    platform::wia::setPrinterPreparer([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
    });
    QStringList shown;
    // Rejecting comes first: once the accepted run has written the PDF, its absence could no
    // longer be checked.
    for (const bool accept : {false, true}) {
        // The presenter stands in for showing the dialog and answers it from code. A failed ASSERT
        // here leaves only the lambda, so the checks after the wizard still run.
        platform::ui::setModalPresenter([&](QWidget* w) {
            shown << QString::fromLatin1(w->metaObject()->className());
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            accept ? dialog->accept() : dialog->reject();
        });
        platform::wia::CommonDialog wizard;
        EXPECT_EQ(wizard.ShowPhotoPrintingWizard(files), accept ? 1 : 0);
        EXPECT_EQ(QFile::exists(out), accept);
    }
    // Both callbacks capture this test's locals by reference, so they must be cleared before those
    // go out of scope.
    platform::ui::setModalPresenter({});
    platform::wia::setPrinterPreparer({});
    EXPECT_EQ(pdfPageCount(out), 1);
    EXPECT_EQ(shown.size(), 2);
}

} // namespace
