#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform::wia {

// Format identifiers of the image file, as text.
namespace FormatID {
inline constexpr auto BMP = u"{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr auto GIF = u"{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr auto JPEG = u"{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr auto PNG = u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
} // namespace FormatID

// An image: loaded from a file (only its header is read until a process
// needs the pixels) or made by an image process. Failures raise
// platform::RuntimeError: 53 for a missing file, 481 for content that is no
// readable image, 58 when saving over an existing file, 75 for a failed save.
class ImageFile final {
public:
    ImageFile() = default;

    // Reads the file's header; the format is decided by content, not by name.
    void LoadFile(const QString& path);
    // Writes the image to a new file in its format (a JPEG with quality 90);
    // a loaded file is written as the bytes it was read from.
    void SaveFile(const QString& path) const;

    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    // One of FormatID for BMP, GIF, JPEG and PNG; another format's own text
    // ("{image/tiff}" and the like) for the other formats Qt reads.
    [[nodiscard]] QString FormatID() const;
    // The usual extension of the format, without a dot ("jpg", "png", ...).
    [[nodiscard]] QString FileExtension() const;

    // Qt's name of the format ("jpeg", "png", ...).
    [[nodiscard]] const QByteArray& qtFormat() const { return format_; }
    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] const QImage& pixels() const { return image_; }

    // An image made in memory, in the given Qt format.
    static ImageFile fromImage(QImage image, QByteArray format);

private:
    QString path_;
    QByteArray format_;
    QImage image_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform::wia
