/*
 * Keeps pictures in one vector, whether given as pixels, read from a file or left as a function to
 * draw later. Each Add returns the new count, which is the added picture's 1-based index.
 */
#include "platform/ui/ctImage.h"

#include "platform/core/RuntimeError.h"

#include <QFileInfo>
#include <QImageReader>

namespace platform::ui {

ctImage::ctImage(QObject* parent) : QObject(parent) {}

int ctImage::Add(const QPixmap& picture) {
    pictures_.push_back(Picture{picture, {}});
    return Count();
}

int ctImage::Add(std::function<QPixmap()> draw) {
    pictures_.push_back(Picture{QPixmap(), std::move(draw)});
    return Count();
}

int ctImage::AddFile(const QString& path) {
    QImage image;
    if (QFileInfo(path).isFile()) {
        QImageReader reader(path);
        image = reader.read();
    }
    if (image.isNull()) {
        throw RuntimeError(481, QStringLiteral("Invalid picture"), QStringLiteral("ctImage"));
    }
    return Add(QPixmap::fromImage(image));
}

const QPixmap& ctImage::Item(int index) const {
    if (index < 1 || index > Count()) {
        throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                           QStringLiteral("ctImage"));
    }
    const Picture& picture = pictures_[std::size_t(index - 1)];
    // The members are mutable so that this const method can keep the result. Clearing the function
    // stops a second drawing and releases whatever it captured.
    if (picture.draw) {
        picture.pixmap = picture.draw();
        picture.draw = nullptr;
    }
    return picture.pixmap;
}

} // namespace platform::ui
