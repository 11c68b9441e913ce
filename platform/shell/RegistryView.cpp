#include "platform/shell/RegistryView.h"

#include "platform/shell/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace platform::shell {
namespace {

QString groupOf(const QString& subKey) {
    QString group = subKey;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/'))) {
        group.remove(0, 1);
    }
    while (group.endsWith(QLatin1Char('/'))) {
        group.chop(1);
    }
    return group;
}

// Values a desktop client of this platform leaves no registry entry for, read
// from the traces it does leave. The Linux Dropbox client keeps its host file
// at ~/.dropbox/host.db; its install folder is answered as ~/.dropbox/bin, so
// the host file is found next to it, where the Windows client keeps it.
std::optional<QString> clientTrace(const QString& group, const QString& valueName) {
    if (group.compare(QStringLiteral("Software/Dropbox"), Qt::CaseInsensitive) == 0 &&
        valueName.compare(QStringLiteral("InstallPath"), Qt::CaseInsensitive) == 0) {
        const QString dropbox = QDir::homePath() + QStringLiteral("/.dropbox");
        if (QFileInfo(dropbox + QStringLiteral("/host.db")).isFile()) {
            return dropbox + QStringLiteral("/bin");
        }
    }
    return std::nullopt;
}

bool hasClientTrace(const QString& group) {
    return clientTrace(group, QStringLiteral("InstallPath")).has_value();
}

} // namespace

QString registryFilePath() {
    return SHGetFolderPath(csidl::LocalAppData).value_or(QString()) +
           QStringLiteral("/Korvanti/registry.ini");
}

std::optional<RegistryKey> RegOpenKeyEx(std::uint32_t root, const QString& subKey, std::uint32_t /*access*/) {
    if (root != HKEY_CURRENT_USER) {
        return std::nullopt;
    }
    const QString group = groupOf(subKey);
    if (group.isEmpty()) {
        return std::nullopt;
    }
    QSettings ini(registryFilePath(), QSettings::IniFormat);
    ini.beginGroup(group);
    if (ini.childKeys().isEmpty() && ini.childGroups().isEmpty() && !hasClientTrace(group)) {
        return std::nullopt;
    }
    return RegistryKey{group};
}

std::optional<QString> RegQueryValueEx(const RegistryKey& key, const QString& valueName) {
    QSettings ini(registryFilePath(), QSettings::IniFormat);
    ini.beginGroup(key.path);
    if (valueName.isEmpty()) {
        return std::nullopt;
    }
    if (!ini.contains(valueName)) {
        return clientTrace(key.path, valueName);
    }
    const QVariant v = ini.value(valueName);
    // A value holding commas reads back as a list; the registry knows only text.
    if (v.metaType().id() == QMetaType::QStringList) {
        return v.toStringList().join(QLatin1Char(','));
    }
    return v.toString();
}

} // namespace platform::shell
