#include "upload_server/modMain.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "platform/wia/ImageFile.h"
#include "platform/wia/ImageProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace modMain {
namespace {

// The server's box, OK button and the server's title. Asked from a job's
// thread, it is shown on the program's thread while the job waits.
void showServerBox(const QString& text) {
    platform::ui::MsgBox(text, platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("ZembraCom"));
}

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
    if (content.size() != length) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    return content;
}

} // namespace

QByteArray GetResizedFileContent(const QString& path, const std::int32_t& size) {
    QString reading = path;
    // The scaled copy lives in a folder of this call alone, removed with it,
    // so jobs running side by side never share a name.
    std::optional<QTemporaryDir> temp;
    try {
        if (IsImage(path) && size >= 1) {
            platform::wia::ImageFile image;
            image.LoadFile(path);
            if (image.Width() > size || image.Height() > size) {
                platform::wia::ImageProcess ip;
                for (const auto& info : platform::wia::ImageProcess::FilterInfos()) {
                    if (info.Name == QStringLiteral("Scale")) {
                        ip.AddFilter(info.FilterID);
                    }
                }
                ip.Filters(1).Properties[QStringLiteral("MaximumWidth")] = size;
                ip.Filters(1).Properties[QStringLiteral("MaximumHeight")] = size;
                ip.Filters(1).Properties[QStringLiteral("PreserveAspectRatio")] = true;
                const platform::wia::ImageFile scaled = ip.Apply(image);
                temp.emplace(QDir::tempPath() + QStringLiteral("/ZembraCom-XXXXXX"));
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
        showServerBox(QStringLiteral("0") + reading + QStringLiteral("Error ") + QString::number(e.number()) +
                      QStringLiteral(" (") + e.description() +
                      QStringLiteral(") in procedure GetResizedFileContent of Class Module clsFacebook"));
    } catch (const std::bad_alloc&) {
        showServerBox(
            QStringLiteral("0") + reading +
            QStringLiteral("Error 7 (Out of memory) in procedure GetResizedFileContent of Class Module "
                           "clsFacebook"));
    }
    return {};
}

bool IsImage(const QString& path) {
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

QByteArray ADO_EncodeUTF8(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    if (first == last) {
        return {};
    }
    return platform::text::encodeUtf8(text.mid(first, last - first));
}

QString GetFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString GetFileExtension(const QString& path, const bool& withDot) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return {};
    }
    return path.mid(withDot ? dot : dot + 1);
}

} // namespace modMain
