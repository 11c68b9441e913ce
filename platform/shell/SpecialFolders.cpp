/*
 * Turns numeric folder codes into paths, worked out afresh on each call from the environment and
 * Qt's standard locations. The paths are neither created nor checked for existence, so a caller
 * that writes there must be ready to make the folder.
 */
#include "platform/shell/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::shell {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
QString xdgFolder(const char* variable, const QString& homeRelativeDefault) {
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored in favour of the default. cleanPath drops a trailing slash:
    // "/data/cfg/" gives "/data/cfg", while "cfg" gives the default below the home folder.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + homeRelativeDefault);
}

} // namespace

std::optional<QString> SHGetFolderPath(int code) {
    switch (code) {
    case csidl::Desktop:
    case csidl::DesktopDirectory: {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (desktop.isEmpty()) {
            return std::nullopt;
        }
        return QDir::cleanPath(desktop);
    }
    case csidl::LocalAppData:
        return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    case csidl::InternetCache:
        return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
    case csidl::CommonAppData:
        return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
    case csidl::ProgramFiles:
        return QStringLiteral("/opt");
    default:
        return std::nullopt;
    }
}

} // namespace platform::shell
