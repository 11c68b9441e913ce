// modMain's photo-file preparation, shared by the main program and the
// upload server.
#include "foundation/modMain.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"
#include "platform/wia/ImageFile.h"
#include "platform/wia/ImageProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace modMain {
namespace {

// Turns each way a read can fail into a RuntimeError with its own number, so the caller's one
// handler can report them all. An empty file is no failure: a length of 0 gives an empty array.
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.exists()) {
        throw platform::RuntimeError(platform::errors::FileNotFound, QStringLiteral("File not found"));
    }
    if (!f.open(QIODevice::ReadOnly)) {
        throw platform::RuntimeError(platform::errors::PermissionDenied, QStringLiteral("Permission denied"));
    }
    const qint64 length = f.size();
    QByteArray content = f.read(length);
    // A short read, for example when the file shrinks after size() was taken, is an error, so part
    // of a photo is never returned as the whole.
    if (content.size() != length) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    return content;
}

} // namespace

QByteArray ResizedFileContent(const QString& path, std::int32_t size, const QString& tempTemplate,
                              const QString& boxTitle) {
    const auto showBox = [&boxTitle](const QString& text) {
        platform::ui::MsgBox(text, platform::ui::MsgBoxStyle::OKOnly, boxTitle);
    };
    // The messages below name whatever file is being worked on: the original until the scaled copy
    // has a path, then the copy.
    QString reading = path;
    // The scaled copy lives in a folder of this call alone, removed with it,
    // so calls running side by side never share a name.
    std::optional<QTemporaryDir> temp;
    try {
        // A size below 1 turns scaling off, and a file that is no image goes through unchanged.
        // IsImageFile loads the picture for itself, so it is loaded again here.
        if (IsImageFile(path) && size >= 1) {
            platform::wia::ImageFile image;
            image.LoadFile(path);
            // Nothing is enlarged: with size 720 a 1000 x 500 picture is scaled to 720 x 360,
            // while a 720 x 400 one is returned byte for byte.
            if (image.Width() > size || image.Height() > size) {
                platform::wia::ImageProcess ip;
                // AddFilter takes an ID, so the filter is looked up by its name. Filters counts
                // from 1, so Filters(1) is the one added here.
                for (const auto& info : platform::wia::ImageProcess::FilterInfos()) {
                    if (info.Name == QStringLiteral("Scale")) {
                        ip.AddFilter(info.FilterID);
                    }
                }
                ip.Filters(1).Properties[QStringLiteral("MaximumWidth")] = size;
                ip.Filters(1).Properties[QStringLiteral("MaximumHeight")] = size;
                ip.Filters(1).Properties[QStringLiteral("PreserveAspectRatio")] = true;
                const platform::wia::ImageFile scaled = ip.Apply(image);
                // The folder is made only when a copy is needed. The variable sits outside the try
                // block, so the folder still exists when readWhole opens the copy.
                temp.emplace(tempTemplate);
                if (!temp->isValid()) {
                    throw platform::RuntimeError(platform::errors::PathNotFound,
                                                 QStringLiteral("Path not found"));
                }
                reading = temp->filePath(QStringLiteral("1.") + scaled.FileExtension());
                QFile::remove(reading);
                scaled.SaveFile(reading);
            }
        }
        return readWhole(reading);
    } catch (const platform::RuntimeError& e) {
        showBox(QStringLiteral("0") + reading + QStringLiteral("Error ") + QString::number(e.number()) +
                QStringLiteral(" (") + e.description() +
                QStringLiteral(") in procedure GetResizedFileContent of Class Module clsFacebook"));
    } catch (const std::bad_alloc&) {
        showBox(QStringLiteral("0") + reading +
                QStringLiteral("Error 7 (Out of memory) in procedure GetResizedFileContent of Class Module "
                               "clsFacebook"));
    }
    // Reached only after a message box. An empty file gives the same empty result without one, so
    // the result alone does not tell the two apart.
    return {};
}

// Decides by the format ID of the loaded picture. Whatever the load throws, for a missing file as
// for one that cannot be decoded, means false.
bool IsImageFile(const QString& path) {
    try {
        platform::wia::ImageFile image;
        image.LoadFile(path);
        const QString id = image.FormatID();
        return id == QString::fromUtf16(platform::wia::FormatID::BMP) ||
               id == QString::fromUtf16(platform::wia::FormatID::GIF) ||
               id == QString::fromUtf16(platform::wia::FormatID::JPEG) ||
               id == QString::fromUtf16(platform::wia::FormatID::PNG);
    } catch (...) {
        return false;
    }
}

} // namespace modMain
