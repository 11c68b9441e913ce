/*
 * Searches, deletes and copies files and folder trees by path, keeping no state between calls.
 * Each file copy goes through one routine that replaces its target in a single step, and the tree
 * copy recurses over a folder and hands its files to that routine. Failures come back as false; a
 * tree copy stops at the first one and leaves the entries already copied in place.
 */
#include "platform/shell/FileOperations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace platform::shell {
namespace {

bool copyFileReplacing(const QString& source, const QString& destination) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // QSaveFile collects the bytes in a temporary file and puts it in the destination's place only
    // at commit(), so an earlier return leaves an existing destination as it was.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0) {
            break;
        }
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool copyTree(const QString& source, const QString& destination) {
    if (!QDir().mkpath(destination)) {
        return false;
    }
    const QDir from(source);
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        // Links to folders are not descended into, so a link pointing back up the tree cannot make
        // the recursion endless.
        const bool ok = entry.isDir() && !entry.isSymLink() ? copyTree(entry.filePath(), target)
                                                            : copyFileReplacing(entry.filePath(), target);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

bool hasWildcards(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QStringList findEntries(const QString& path, bool includeFolders) {
    if (path.isEmpty()) {
        return {};
    }
    QStringList found;
    const QDir::Filters kinds =
        QDir::Files | QDir::Hidden | QDir::System | (includeFolders ? QDir::Dirs : QDir::Filters());
    if (hasWildcards(path)) {
        const QFileInfo pattern(path);
        const QDir folder(pattern.path());
        const QFileInfoList matches =
            folder.entryInfoList({pattern.fileName()}, kinds | QDir::NoDotAndDotDot);
        for (const QFileInfo& m : matches) {
            found.append(m.filePath());
        }
        return found;
    }
    const QFileInfo info(path);
    if (info.exists() && (info.isFile() || (includeFolders && info.isDir()))) {
        found.append(info.filePath());
    }
    return found;
}

bool deletePath(const QString& path, bool allowUndo) {
    const QFileInfo info(path);
    // exists() follows links, so the isSymLink() test is what lets a link with a missing target be
    // deleted.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return false;
    }
    if (allowUndo) {
        return QFile::moveToTrash(path);
    }
    // A link to a folder falls through to QFile::remove, which removes the link and leaves the
    // folder behind it alone.
    if (info.isDir() && !info.isSymLink()) {
        return QDir(path).removeRecursively();
    }
    return QFile::remove(path);
}

bool copyPath(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    if (source.isEmpty() || destination.isEmpty() || !from.exists()) {
        return false;
    }
    QString target = destination;
    if (QFileInfo(destination).isDir() && !from.isDir()) {
        target = destination + QLatin1Char('/') + from.fileName();
    }
    if (from.isDir()) {
        return copyTree(source, target);
    }
    return copyFileReplacing(source, target);
}

bool entryExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace platform::shell
