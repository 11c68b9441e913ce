/*
 * Finds the target folder of a copy into a sync folder and a name there that no entry has yet.
 * DestinationFolder turns the chosen folder name into a checked path ending in "/", which suits
 * FreeName as its folder. FreeName creates nothing, so a name has to be used before the next is
 * asked for, or the same one comes back. Both answer with empty text on failure, which the caller
 * must test for.
 */
#include "shell/main_window/SyncCopy.h"

#include "foundation/modMain.h"
#include "platform/shell/FileOperations.h"

#include <QDir>
#include <QFileInfo>

namespace SyncCopy {
namespace {
// More clashes than any folder holds; a bound so that the search ends.
constexpr int MaxClash = 100000;
} // namespace

QString ClashName(const QString& fileName, int k) {
    const QString extension = modMain::JustFileExtn(fileName, true);
    QString base = fileName;
    if (!extension.isEmpty()) {
        base.remove(extension, Qt::CaseSensitive);
    }
    return base + QStringLiteral(" (") + QString::number(k) + QStringLiteral(") ") + extension;
}

QString FreeName(const QString& folder, const QString& fileName, const std::function<void()>& yield) {
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!platform::shell::entryExists(dir + fileName)) {
        return fileName;
    }
    for (int k = 1; k <= MaxClash; ++k) {
        const QString name = ClashName(fileName, k);
        if (!platform::shell::entryExists(dir + name)) {
            return name;
        }
        // An empty std::function must not be called: it would throw std::bad_function_call.
        if (yield) {
            yield();
        }
    }
    return {};
}

bool IsPlainFolderName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QString DestinationFolder(const QString& syncFolder, const QString& name) {
    if (!IsPlainFolderName(name) || syncFolder.trimmed().isEmpty()) {
        return {};
    }
    // Gives empty text when the sync folder does not exist, so a missing one is never created
    // here.
    const QString sync = QFileInfo(syncFolder).canonicalFilePath();
    if (sync.isEmpty()) {
        return {};
    }
    const QString path = sync + QLatin1Char('/') + name;
    if (!platform::shell::entryExists(path)) {
        // One level: the sync folder itself exists.
        (void)QDir(sync).mkdir(name);
    }
    const QFileInfo info(path);
    // isDir follows links, hence the separate link test. Both sides of the path comparison are
    // canonical, so plain text equality is enough.
    if (info.isSymLink() || !info.isDir() || QFileInfo(info.canonicalFilePath()).path() != sync) {
        return {};
    }
    return path + QLatin1Char('/');
}

} // namespace SyncCopy
