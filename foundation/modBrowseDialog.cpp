/*
 * Looks up a shell folder's path and tidies it: the text is cut at its first NUL, then trailing
 * slashes are removed.
 */
#include "foundation/modBrowseDialog.h"

#include "platform/shell/SpecialFolders.h"

namespace modBrowseDialog {

QString GetShellFolderPath(std::int32_t lngFolder, std::int32_t /*hWndOwner*/) {
    const std::optional<QString> path = platform::shell::SHGetFolderPath(lngFolder);
    if (!path) {
        return {};
    }
    QString result = TrimAtNul(*path);
    // The size check keeps the root: "/" stays as it is, while "/home/" becomes "/home".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/'))) {
        result.chop(1);
    }
    return result;
}

QString TrimAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace modBrowseDialog
