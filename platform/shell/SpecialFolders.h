#pragma once

#include <QString>
#include <optional>

// The shell's special folders, by their CSIDL codes, for the signed-in user.
namespace platform::shell {

namespace csidl {
inline constexpr int Desktop = 0;
inline constexpr int DesktopDirectory = 16;
inline constexpr int LocalAppData = 28;
inline constexpr int InternetCache = 32;
inline constexpr int CommonAppData = 35;
inline constexpr int ProgramFiles = 38;
} // namespace csidl

// The folder's path without a trailing separator; no value for a code this
// platform has no folder for. The freedesktop folders stand in:
// desktop -> the desktop folder, local application data -> $XDG_CONFIG_HOME,
// Internet cache -> $XDG_CACHE_HOME, common application data -> $XDG_DATA_HOME,
// program files -> /opt.
[[nodiscard]] std::optional<QString> SHGetFolderPath(int csidl);

} // namespace platform::shell
