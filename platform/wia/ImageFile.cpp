/*
 * Keeps an image in one of two states: after LoadFile it holds a path and the facts of the header
 * but no pixels, after fromImage it holds pixels but no path. SaveFile chooses its way by that
 * state, copying the source file in the first and encoding the pixels in the second. Failures
 * leave through fail as a RuntimeError.
 */
#include "platform/wia/ImageFile.h"

#include "platform/core/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace platform::wia {
namespace {

constexpr std::int64_t InvalidPicture = 481;
constexpr std::int64_t FileAlreadyExists = 58;

[[noreturn]] void fail(std::int64_t number, const QString& description) {
    throw RuntimeError(number, description, QStringLiteral("ImageFile"));
}

} // namespace

void ImageFile::LoadFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        fail(errors::FileNotFound, QStringLiteral("File not found"));
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        fail(InvalidPicture, QStringLiteral("The file is no image that can be read"));
    }
    // The checks all come before the first assignment, so a failed load leaves the object as it
    // was. Clearing image_ matters when the object held pixels before, since SaveFile would
    // otherwise write those instead of the new file.
    path_ = path;
    format_ = reader.format();
    image_ = QImage();
    width_ = size.width();
    height_ = size.height();
}

ImageFile ImageFile::fromImage(QImage image, QByteArray format) {
    ImageFile f;
    // The size is read before the move, which takes the pixels out of the parameter.
    f.width_ = image.width();
    f.height_ = image.height();
    f.image_ = std::move(image);
    f.format_ = std::move(format);
    return f;
}

QString ImageFile::FormatID() const {
    if (format_ == "bmp") {
        return QString::fromUtf16(FormatID::BMP);
    }
    if (format_ == "gif") {
        return QString::fromUtf16(FormatID::GIF);
    }
    if (format_ == "jpeg" || format_ == "jpg") {
        return QString::fromUtf16(FormatID::JPEG);
    }
    if (format_ == "png") {
        return QString::fromUtf16(FormatID::PNG);
    }
    return format_.isEmpty() ? QString() : QStringLiteral("{image/%1}").arg(QString::fromLatin1(format_));
}

QString ImageFile::FileExtension() const {
    if (format_ == "jpeg") {
        return QStringLiteral("jpg");
    }
    return QString::fromLatin1(format_);
}

void ImageFile::SaveFile(const QString& path) const {
    if (QFileInfo::exists(path)) {
        fail(FileAlreadyExists, QStringLiteral("File already exists"));
    }
    if (image_.isNull()) {
        if (path_.isEmpty() || !QFile::copy(path_, path)) {
            fail(errors::PathFileAccess, QStringLiteral("The image could not be saved"));
        }
        return;
    }
    QImageWriter writer(path, format_);
    if (format_ == "jpeg") {
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
    }
    if (!writer.write(image_)) {
        // A partly written file left here would make the next attempt at this path fail with error
        // 58.
        QFile::remove(path);
        fail(errors::PathFileAccess,
             QStringLiteral("The image could not be saved: %1").arg(writer.errorString()));
    }
}

} // namespace platform::wia
