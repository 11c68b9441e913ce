/*
 * Finds free file names and opens the destination folder for copies into a sync folder, and passes
 * progress counts to a replaceable hook. Both FreeName forms share one search and differ only in
 * how they test whether a name is taken. The hook is a single one for the whole program.
 */
#include "shell/main_window/SyncCopy.h"

#include "foundation/modMain.h"
#include "platform/shell/FileOperations.h"

#include <QFileInfo>

namespace SyncCopy {
namespace {
// More clashes than any folder holds; a bound so that the search ends.
constexpr int MaxClash = 100000;

StepHook& stepHook() {
    static StepHook hook;
    return hook;
}

// Tries the name itself, then its numbered variants, calling yield after each numbered one that is
// taken. Empty text means that all the variants were taken, so callers must check for it.
QString firstFreeName(const std::function<bool(const QString&)>& taken, const QString& fileName,
                      const std::function<void()>& yield) {
    if (!taken(fileName)) {
        return fileName;
    }
    for (int k = 1; k <= MaxClash; ++k) {
        const QString name = ClashName(fileName, k);
        if (!taken(name)) {
            return name;
        }
        if (yield) {
            yield();
        }
    }
    return {};
}
} // namespace

QString ClashName(const QString& fileName, int k) {
    const QString extension = modMain::JustFileExtn(fileName, true);
    QString base = fileName;
    if (!extension.isEmpty()) {
        base.remove(extension, Qt::CaseSensitive);
    }
    // "photo.jpg" with k = 2 becomes "photo (2) .jpg", with a space on both sides of the brackets.
    return base + QStringLiteral(" (") + QString::number(k) + QStringLiteral(") ") + extension;
}

QString FreeName(const QString& folder, const QString& fileName, const std::function<void()>& yield) {
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return firstFreeName([&dir](const QString& name) { return platform::shell::entryExists(dir + name); },
                         fileName, yield);
}

QString FreeName(const platform::shell::FolderHandle& folder, const QString& fileName,
                 const std::function<void()>& yield) {
    return firstFreeName([&folder](const QString& name) { return folder.entryExists(name); }, fileName,
                         yield);
}

// Accepts a single path component only, so that the joined path cannot name the sync folder
// itself, its parent or a deeper folder: "Trip" passes, "a/b" and ".." do not.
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

platform::shell::FolderHandle OpenDestination(const QString& syncFolder, const QString& name, QString& path) {
    path.clear();
    if (!IsPlainFolderName(name) || syncFolder.trimmed().isEmpty()) {
        return {};
    }
    // Resolves links and relative parts; the result is empty when the folder does not exist.
    const QString sync = QFileInfo(syncFolder).canonicalFilePath();
    if (sync.isEmpty()) {
        return {};
    }
    platform::shell::FolderHandle folder = platform::shell::FolderHandle::openChild(sync, name, true);
    if (folder.isOpen()) {
        // Set only once the folder is open, so a non-empty path always comes with an open handle.
        // It ends in a slash, ready for a file name.
        path = sync + QLatin1Char('/') + name + QLatin1Char('/');
    }
    return folder;
}

QString DestinationFolder(const QString& syncFolder, const QString& name) {
    QString path;
    (void)OpenDestination(syncFolder, name, path);
    // The handle is already closed here; only the path, or empty text on failure, is handed back.
    return path;
}

// Hands back the replaced hook so that the caller can restore it later. An empty hook turns the
// reports off.
StepHook setStepHook(StepHook hook) {
    StepHook previous = std::move(stepHook());
    stepHook() = std::move(hook);
    return previous;
}

void photoWorked(std::int32_t worked) {
    // A copy: the hook may set another one while it runs.
    const StepHook hook = stepHook();
    if (hook) {
        hook(worked);
    }
}

} // namespace SyncCopy
