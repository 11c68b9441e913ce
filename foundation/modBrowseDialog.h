#pragma once

#include <QString>
#include <cstdint>

namespace modBrowseDialog {

// The path of a shell special folder (a CSIDL code) of the signed-in user,
// without a trailing separator; empty text when there is none.
[[nodiscard]] QString GetShellFolderPath(std::int32_t lngFolder, std::int32_t hWndOwner = 0);

// The text up to, not including, its first NUL; the whole text without one.
[[nodiscard]] QString TrimAtNul(const QString& text);

} // namespace modBrowseDialog
