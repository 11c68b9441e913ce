#include "connectors/clients/modMain.h"

#include "connectors/SettingsDocument.h"
#include "foundation/Base64.h"
#include "foundation/ProgramState.h"
#include "foundation/modBrowseDialog.h"
#include "foundation/modGeneric.h"
#include "foundation/modRegistry.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace connectors::modMain {
namespace {

// A host file is two short lines; a client database may be a few megabytes.
// Anything larger is not the client's file and is not read.
constexpr qint64 kHostFileLimit = 64 * 1024;
constexpr qint64 kSyncConfigLimit = 32 * 1024 * 1024;
// The host file's first line, a key, decodes to this many bytes.
constexpr qsizetype kHostKeyBytes = 30;

// The whole content of a regular file of at most `limit` bytes; no value for
// anything else (missing, a folder, a pipe or device, too large, unreadable).
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limit) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray content = file.read(limit + 1);
    if (content.size() > limit) {
        return std::nullopt;
    }
    return content;
}

// The folder the bytes name, without trailing separators: empty unless the
// bytes are well-formed UTF-8 naming an absolute folder below the root.
QString folderFromBytes(const QByteArray& bytes) {
    if (bytes.contains('\0')) {
        return {};
    }
    const std::optional<QString> text = platform::text::fromSystemCodePageStrict(bytes);
    if (!text) {
        return {};
    }
    QString folder = *text;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    // Qt takes a path that starts with ":" for one of its resources.
    if (!QDir::isAbsolutePath(folder) || folder.startsWith(QLatin1Char(':')) ||
        folder == QStringLiteral("/")) {
        return {};
    }
    return folder;
}

// Makes the folder with one make-directory call when it is not there; false
// when it is still not a folder afterwards.
bool ensureFolder(const QString& folder) {
    if (modGeneric::FileExists(folder, modGeneric::vbDirectory)) {
        return true;
    }
    return QDir().mkdir(folder) && modGeneric::FileExists(folder, modGeneric::vbDirectory);
}

// A Skype program counts as found only when it is an existing file that this
// user may run.
bool isProgram(const QString& path) {
    if (!modGeneric::FileExists(path)) {
        return false;
    }
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString DropboxFolderFromHostFile(const QByteArray& content) {
    static const Base64 decoder;
    QByteArray decoded;
    try {
        decoded = decoder.DecodeBytes(content);
    } catch (const platform::RuntimeError&) {
        return {};
    }
    if (decoded.size() <= kHostKeyBytes) {
        return {};
    }
    return folderFromBytes(decoded.mid(kHostKeyBytes));
}

QString GoogleDriveFolderFromSyncConfig(const QByteArray& content) {
    static const QByteArray marker = QByteArrayLiteral("local_sync_root_pathvalue");
    const qsizetype at = content.indexOf(marker);
    if (at < 0) {
        return {};
    }
    // The folder starts four bytes after the marker's end.
    const qsizetype start = at + marker.size() + 4;
    if (start > content.size()) {
        return {};
    }
    const qsizetype end = content.indexOf('\x1e', start);
    if (end < 0) {
        return {};
    }
    return folderFromBytes(content.mid(start, end - start));
}

QString GetDropboxFolder() {
    QString installPath = modRegistry::GetRegistryString(
        modRegistry::HKEY_CURRENT_USER, QStringLiteral("Software\\Dropbox"), QStringLiteral("InstallPath"));
    while (installPath.size() > 1 && installPath.endsWith(QLatin1Char('/'))) {
        installPath.chop(1);
    }
    // Only the install folder's own "bin" names the host file's place.
    static const QString bin = QStringLiteral("/bin");
    if (!installPath.endsWith(bin)) {
        return {};
    }
    const QString hostFile = installPath.left(installPath.size() - bin.size()) + QStringLiteral("/host.db");
    if (!modGeneric::FileExists(hostFile)) {
        return {};
    }
    const std::optional<QByteArray> content = readRegularFile(hostFile, kHostFileLimit);
    if (!content) {
        return {};
    }
    QString folder = DropboxFolderFromHostFile(*content);
    if (folder.isEmpty() || !ensureFolder(folder)) {
        return {};
    }
    for (const QString& below : {QStringLiteral("/Apps"), QStringLiteral("/Zembra")}) {
        folder += below;
        if (!ensureFolder(folder)) {
            return {};
        }
    }
    return folder + QLatin1Char('/');
}

QString GetGoogleDriveFolder() {
    const QString appData = modBrowseDialog::GetShellFolderPath(platform::shell::csidl::LocalAppData);
    if (appData.isEmpty()) {
        return {};
    }
    const QString configFile = appData + QStringLiteral("/Google/Drive/sync_config.db");
    if (!modGeneric::FileExists(configFile)) {
        return {};
    }
    const std::optional<QByteArray> content = readRegularFile(configFile, kSyncConfigLimit);
    if (!content) {
        return {};
    }
    const QString folder = GoogleDriveFolderFromSyncConfig(*content);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

QString GetSkyDriveFolder() {
    const QString value = modRegistry::GetRegistryString(modRegistry::HKEY_CURRENT_USER,
                                                         QStringLiteral("Software\\Microsoft\\SkyDrive"),
                                                         QStringLiteral("UserFolder"));
    if (value.isEmpty()) {
        return {};
    }
    const QString folder = folderFromBytes(platform::text::toSystemCodePage(value));
    if (folder.isEmpty() || !ensureFolder(folder)) {
        return {};
    }
    return folder + QLatin1Char('/');
}

bool GetSkypePath() {
    const auto values =
        SettingsDocument::read(ProgramState.strSettingsFile, {SettingsDocument::Path::SkypePath});
    ProgramState.strSkypePath = values ? values->value(SettingsDocument::Path::SkypePath) : QString();
    if (values && isProgram(ProgramState.strSkypePath)) {
        return true;
    }
    ProgramState.strSkypePath =
        modRegistry::GetRegistryString(modRegistry::HKEY_CURRENT_USER,
                                       QStringLiteral("Software\\Skype\\Phone"), QStringLiteral("SkypePath"));
    if (isProgram(ProgramState.strSkypePath)) {
        return true;
    }
    ProgramState.strSkypePath.clear();
    return false;
}

} // namespace connectors::modMain
