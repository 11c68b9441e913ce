/*
 * Scales images by running a list of filters, each working on the result of the one before.
 * AddFilter appends a filter without a usable size, the caller sets its properties through
 * Filters, and Apply then runs the list. An image without pixels is decoded from its file at the
 * wanted size; one with pixels is scaled in memory.
 */
#include "platform/wia/ImageProcess.h"

#include "platform/core/RuntimeError.h"

#include <QImageReader>
#include <cmath>
#include <mutex>

namespace platform::wia {
namespace {

const QString ScaleID = QStringLiteral("{platform.wia.Scale}");
constexpr std::int64_t InvalidPicture = 481;

// Photos of 48 megapixels and more are larger decoded than Qt's default
// allocation limit; the reduced-size path below rarely needs it.
void raiseAllocationLimitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QImageReader::allocationLimit() > 0 && QImageReader::allocationLimit() < 1024) {
            QImageReader::setAllocationLimit(1024);
        }
    });
}

// The flag is also part of the 270-degree turn and of both mirrored quarter turns, so this one
// test covers every orientation that exchanges width and height.
bool swapsSides(QImageIOHandler::Transformations t) {
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// The size that fits inside the box, proportions kept when asked.
QSize fitted(QSize size, int maxWidth, int maxHeight, bool preserve) {
    if (!preserve) {
        return {std::max(1, maxWidth), std::max(1, maxHeight)};
    }
    // The smaller ratio makes both sides fit: 4000x3000 in an 800x800 box gives min(0.2, 0.267),
    // so 800x600. A ratio above 1 enlarges a small image, and the lower bound of 1 keeps a very
    // thin one from rounding to a side of 0.
    const double ratio = std::min(double(maxWidth) / size.width(), double(maxHeight) / size.height());
    return {std::max(1, int(std::lround(size.width() * ratio))),
            std::max(1, int(std::lround(size.height() * ratio)))};
}

QImage decodeScaled(const ImageFile& image, int maxWidth, int maxHeight, bool preserve) {
    raiseAllocationLimitOnce();
    QImageReader reader(image.path(), image.qtFormat());
    reader.setAutoTransform(true);
    const QImageIOHandler::Transformations t = reader.transformation();
    const QSize stored(image.Width(), image.Height());
    // A photo stored as 4000x3000 with a quarter turn is shown as 3000x4000; an 800x800 box then
    // gives the target 600x800, and the reader is asked for 800x600 because it turns the image
    // after scaling.
    const QSize shown = swapsSides(t) ? stored.transposed() : stored;
    const QSize target = fitted(shown, maxWidth, maxHeight, preserve);
    // The reader scales in the stored orientation: a JPEG is decoded at a
    // reduced size by the decoder itself and finished with a smooth scale.
    reader.setScaledSize(swapsSides(t) ? target.transposed() : target);
    QImage out = reader.read();
    // Also reached when the file was moved or deleted after LoadFile, which read only its header.
    if (out.isNull()) {
        throw RuntimeError(InvalidPicture, QStringLiteral("The image could not be decoded"),
                           QStringLiteral("ImageProcess"));
    }
    if (out.size() != target) {
        out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return out;
}

QImage scaleInMemory(const QImage& in, int maxWidth, int maxHeight, bool preserve) {
    return in.scaled(fitted(in.size(), maxWidth, maxHeight, preserve), Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation);
}

} // namespace

const QList<ImageProcess::FilterInfo>& ImageProcess::FilterInfos() {
    static const QList<FilterInfo> infos{{QStringLiteral("Scale"), ScaleID}};
    return infos;
}

void ImageProcess::AddFilter(const QString& filterID) {
    if (filterID != ScaleID) {
        throw RuntimeError(errors::InvalidCall, QStringLiteral("Unknown filter"),
                           QStringLiteral("ImageProcess"));
    }
    filters_.append({filterID,
                     {{QStringLiteral("MaximumWidth"), 0},
                      {QStringLiteral("MaximumHeight"), 0},
                      {QStringLiteral("PreserveAspectRatio"), true}}});
}

ImageProcess::Filter& ImageProcess::Filters(int index) {
    if (index < 1 || index > filters_.size()) {
        throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                           QStringLiteral("ImageProcess"));
    }
    // The reference points into the list, so set the properties before the next AddFilter, which
    // may move the elements.
    return filters_[index - 1];
}

ImageFile ImageProcess::Apply(const ImageFile& image) const {
    if (image.qtFormat().isEmpty()) {
        throw RuntimeError(errors::ObjectNotSet, QStringLiteral("No image"), QStringLiteral("ImageProcess"));
    }
    // With no filters this copy is returned as it is, so a loaded file keeps its path and SaveFile
    // still copies its bytes.
    ImageFile current = image;
    for (const Filter& f : filters_) {
        const int maxWidth = f.Properties.value(QStringLiteral("MaximumWidth")).toInt();
        const int maxHeight = f.Properties.value(QStringLiteral("MaximumHeight")).toInt();
        const bool preserve = f.Properties.value(QStringLiteral("PreserveAspectRatio"), true).toBool();
        // Both sizes start at 0 in AddFilter, so a filter whose size was never set ends here.
        if (maxWidth < 1 || maxHeight < 1) {
            throw RuntimeError(errors::InvalidCall, QStringLiteral("Invalid scale size"),
                               QStringLiteral("ImageProcess"));
        }
        QImage scaled = current.pixels().isNull()
                            ? decodeScaled(current, maxWidth, maxHeight, preserve)
                            : scaleInMemory(current.pixels(), maxWidth, maxHeight, preserve);
        QByteArray format = current.qtFormat();
        if (format == "gif") {
            format = "png";
        }
        current = ImageFile::fromImage(std::move(scaled), std::move(format));
    }
    return current;
}

} // namespace platform::wia
