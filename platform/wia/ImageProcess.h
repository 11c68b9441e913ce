#pragma once

#include "platform/wia/ImageFile.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform::wia {

// An image process: a list of filters applied in order to an image. The one
// filter offered is "Scale" (properties MaximumWidth, MaximumHeight,
// PreserveAspectRatio). A scaled image keeps the orientation the viewer saw
// (the file's EXIF orientation is applied, since the result carries none) and
// its format (a GIF, which Qt cannot write, becomes a PNG).
class ImageProcess final {
public:
    struct FilterInfo {
        QString Name;
        QString FilterID;
    };
    struct Filter {
        QString FilterID;
        QVariantMap Properties;
    };

    [[nodiscard]] static const QList<FilterInfo>& FilterInfos();

    // Adds a filter by its identifier (from FilterInfos); error 5 for others.
    void AddFilter(const QString& filterID);
    // The filter at a position counted from 1; error 9 outside the list.
    [[nodiscard]] Filter& Filters(int index);
    [[nodiscard]] int FilterCount() const { return static_cast<int>(filters_.size()); }

    // Applies every filter to the image and gives the result.
    [[nodiscard]] ImageFile Apply(const ImageFile& image) const;

private:
    QList<Filter> filters_;
};

} // namespace platform::wia
