#pragma once

#include <QImage>
#include <QString>

// The main window's artwork, drawn in code in the skins' shared palette: the
// six skin backgrounds (625 x 462), the destination buttons' pictures, the
// settings gear and the drop zone's four pictures. Each picture is drawn on
// its first use and kept.
namespace frmUploadToPictures {

inline constexpr int BackgroundCount = 6;
inline constexpr int DropZoneCount = 4;

// The destinations, in the order of their buttons (top row, then second row).
enum class Destination { Facebook, Flickr, Skype, Printer, SkyDrive, Google, Dropbox, Zip };
inline constexpr int DestinationCount = 8;

// Background of skin 0 to 5 (another number gets skin 0's).
[[nodiscard]] const QImage& SkinBackground(int skin);

// A destination button's picture (36 x 36, drawn at twice the resolution).
[[nodiscard]] const QImage& DestinationPicture(Destination destination);

// The settings button's gear (17 x 17, twice the resolution).
[[nodiscard]] const QImage& SettingsPicture();

// Drop-zone picture 1 to 4: 1 idle and empty, 2 dragged over while empty,
// 3 dragged over with photos, 4 idle with photos (another number gets 1).
[[nodiscard]] const QImage& DropZonePicture(int item);

} // namespace frmUploadToPictures
