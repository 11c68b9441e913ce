#include "platform/wia/PhotoPrinting.h"

#include "platform/core/RegularFile.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/ui/ModalShow.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::wia {

namespace {

PrinterPreparer& preparerSlot() {
    static PrinterPreparer preparer;
    return preparer;
}

// The finest resolution a photo is decoded at for the page; more only costs
// memory and time, the eye does not see it on a photo print.
constexpr double kMaxDecodeDpi = 300.0;

// Qt's own allocation limit (128 MB unless raised) is below the image
// check's frame limit: a photo the set accepted would decode to nothing. For
// the time of a print it is the image check's, then what it was before.
class PrintAllocationLimit {
public:
    PrintAllocationLimit() : previous_(QImageReader::allocationLimit()) {
        const qint64 mb = (platform::gdiplus::DecodeLimit() + (qint64(1) << 20) - 1) >> 20;
        if (previous_ > 0 && previous_ < mb) {
            QImageReader::setAllocationLimit(static_cast<int>(std::min<qint64>(mb, INT32_MAX)));
        }
    }
    ~PrintAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    PrintAllocationLimit(const PrintAllocationLimit&) = delete;
    PrintAllocationLimit& operator=(const PrintAllocationLimit&) = delete;

private:
    int previous_;
};

struct PagePhoto {
    QImage image; // upright, at its decoded size
    bool turn = false;
    QRectF target; // in page coordinates, before turning
};

// Decodes one photo for the page's printable rectangle; nothing for a file
// that is not a readable image.
std::optional<PagePhoto> preparePhoto(const QString& path, const QRectF& page, double deviceDpi) {
    // Opened once, as a regular file: a FIFO put in its place cannot hold the print.
    QFile file;
    if (!platform::OpenRegularFile(file, path)) {
        return std::nullopt;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        return std::nullopt;
    }
    const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSizeF upright = swaps ? QSizeF(stored.height(), stored.width()) : QSizeF(stored);

    const double straight = std::min(page.width() / upright.width(), page.height() / upright.height());
    const double turned = std::min(page.width() / upright.height(), page.height() / upright.width());
    PagePhoto photo;
    photo.turn = turned > straight;
    const double scale = std::max(straight, turned);
    // The size the photo covers on the page, in device pixels, upright.
    const QSizeF onPage = upright * scale;

    // Decode no larger than needed: shrink-on-load where the file allows it.
    const double cap = std::min(1.0, kMaxDecodeDpi / deviceDpi);
    const QSizeF wanted = onPage * cap;
    if (wanted.width() < upright.width() && wanted.height() < upright.height()) {
        const QSize decodeUpright(std::max(1, int(std::lround(wanted.width()))),
                                  std::max(1, int(std::lround(wanted.height()))));
        reader.setScaledSize(swaps ? decodeUpright.transposed() : decodeUpright);
    }
    photo.image = reader.read();
    if (photo.image.isNull()) {
        return std::nullopt;
    }
    // The photo's rectangle, centred; for a turned photo it is laid out in
    // the turned frame, whose width is the page's height.
    const QSizeF frame = photo.turn ? page.size().transposed() : page.size();
    photo.target =
        QRectF(QPointF((frame.width() - onPage.width()) / 2, (frame.height() - onPage.height()) / 2), onPage);
    return photo;
}

void drawPhoto(QPainter& painter, const PagePhoto& photo, const QRectF& page) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (photo.turn) {
        // A quarter turn clockwise about the page's top-left corner, then
        // back into the page.
        painter.translate(page.left() + page.width(), page.top());
        painter.rotate(90);
    } else {
        painter.translate(page.topLeft());
    }
    painter.drawImage(photo.target, photo.image);
    painter.restore();
}

} // namespace

PrinterPreparer setPrinterPreparer(PrinterPreparer preparer) {
    return std::exchange(preparerSlot(), std::move(preparer));
}

int printPhotos(QPrinter& printer, const QStringList& files, QStringList* leftOut) {
    const PrintAllocationLimit limit;
    // Copies the printer does not make itself are printed here, collated.
    int copies = 1;
    if (!printer.supportsMultipleCopies()) {
        copies = std::max(1, printer.copyCount());
        printer.setCopyCount(1);
    }
    const double dpi = printer.resolution();
    QPainter painter;
    int pages = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const QString& path : files) {
            const QRectF page(QPointF(0, 0),
                              printer.pageLayout().paintRectPixels(printer.resolution()).size());
            std::optional<PagePhoto> photo = preparePhoto(path, page, dpi);
            if (!photo) {
                if (leftOut && copy == 0) {
                    leftOut->append(path);
                }
                continue;
            }
            if (pages == 0) {
                if (!painter.begin(&printer)) {
                    return 0;
                }
            } else if (!printer.newPage()) {
                painter.end();
                return pages;
            }
            drawPhoto(painter, *photo, page);
            ++pages;
        }
    }
    if (painter.isActive()) {
        painter.end();
    }
    return pages;
}

int CommonDialog::ShowPhotoPrintingWizard(const Vector& files, QStringList* leftOut) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Print Pictures"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (platform::ui::ShowModal(&dialog) != QDialog::Accepted) {
        return 0;
    }
    if (preparerSlot()) {
        preparerSlot()(printer);
    }
    return printPhotos(printer, files.items(), leftOut);
}

} // namespace platform::wia
