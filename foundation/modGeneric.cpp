#include "foundation/modGeneric.h"

#include "platform/shell/FileOperations.h"

#include <QFileInfo>

namespace modGeneric {

QString ColorToHTML(std::int32_t lngColor) {
    const QString hex = QString::number(static_cast<std::uint32_t>(lngColor), 16)
                            .toUpper()
                            .rightJustified(6, QLatin1Char('0'));
    const qsizetype n = hex.size();
    // The last two digits (red), then the two before them (green), then the
    // first two (blue, or a system colour's first digits).
    return QLatin1Char('#') + hex.mid(n - 2, 2) + hex.mid(2, 2) + hex.left(2);
}

bool FileExists(const QString& strPath, std::int32_t lngType) {
    if (strPath.isEmpty() || strPath.contains(QChar(u'\0'))) {
        return false;
    }
    if (lngType == vbDirectory) {
        QString folder = strPath;
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
            folder.chop(1);
        }
        return QFileInfo(folder).isDir();
    }
    if (strPath.endsWith(QLatin1Char('/'))) {
        return false;
    }
    return !platform::shell::findEntries(strPath, false).isEmpty();
}

} // namespace modGeneric
