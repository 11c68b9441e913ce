/*
 * Hands image checks and scaling on to IsImageFile and ResizedFileContent, and does the trimming
 * and path splitting here by index, keeping no state between calls.
 */
#include "upload_server/modMain.h"

#include "foundation/modMain.h"
#include "platform/text/CodePage.h"

#include <QDir>

namespace modMain {

QByteArray GetResizedFileContent(const QString& path, const std::int32_t& size) {
    // The server is given no folder of the program's: the scaled copies go below the system's.
    return ResizedFileContent(path, size, QDir::tempPath() + QStringLiteral("/ZembraCom-XXXXXX"),
                              QStringLiteral("ZembraCom"));
}

bool IsImage(const QString& path) {
    return IsImageFile(path);
}

QByteArray ADO_EncodeUTF8(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only the space character is cut; tabs and line breaks stay. For "  a b " first stops at 2
    // and last at 5, leaving "a b".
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
    // A path ending in "/" gives empty text.
    return slash < 0 ? path : path.mid(slash + 1);
}

QString GetFileExtension(const QString& path, const bool& withDot) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return {};
    }
    // For "a.tar.gz" dot is 5, giving ".gz" or "gz".
    return path.mid(withDot ? dot : dot + 1);
}

} // namespace modMain
