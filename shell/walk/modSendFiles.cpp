#include "shell/walk/modSendFiles.h"

#include "foundation/ProgramState.h"
#include "shell/clsTray.h"
#include "shell/walk/frmFilesCount.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace modSendFiles {

namespace {

// Entries listed between two yields to the event loop.
constexpr int kEntriesPerYield = 256;

// Closes the stream on each way out of walk(); unique_ptr does not call it for a null pointer.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Holds the target by reference, so the target must outlive the walker. The yield counter is
// shared by all levels and counts across the tree, not per folder.
class Walker {
public:
    explicit Walker(const WalkTarget& target) : target_(target) {}

    // False once the walk must stop at every level.
    bool walk(const QString& folder) {
        // The stream stays open while subfolders are walked, so a deep tree holds one descriptor
        // per level.
        std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
        if (!dir) {
            return true;
        }
        // Lets fstatat look names up relative to the open folder. The stream owns this descriptor,
        // so it must not be closed separately.
        const int dirFd = ::dirfd(dir.get());
        while (const dirent* entry = ::readdir(dir.get())) {
            const char* name = entry->d_name;
            // Following either entry would lead back into folders already being walked and never
            // end.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            // The flag is asked even after a successful visit, because offer() has no result and
            // can stop the walk just by setting it.
            if (!visit(folder, dirFd, entry) || mustStop()) {
                return false;
            }
            if (++sinceYield_ >= kEntriesPerYield) {
                sinceYield_ = 0;
                QCoreApplication::processEvents();
                if (mustStop()) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    static bool mustStop() { return ProgramState.blnCancelAdding; }

    bool visit(const QString& folder, int dirFd, const dirent* entry) {
        unsigned char type = entry->d_type;
        struct stat st {};
        bool haveStat = false;
        // Some file systems leave the type unknown. Not following links here keeps a link to a
        // folder recognisable as a link. An entry that cannot be examined is skipped and the walk
        // goes on.
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                return true;
            }
            haveStat = true;
            // DT_FIFO stands here for any other kind, such as a socket or device, all of which are
            // skipped below.
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISLNK(st.st_mode) ? DT_LNK
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_FIFO;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (type == DT_DIR) {
            // The added slash keeps the rule that folder ends in "/", on which the plain joining
            // of paths rests.
            return walk(folder + name + QLatin1Char('/'));
        }
        if (type == DT_LNK) {
            // A link is taken only when it leads to a regular file; links to
            // folders are not followed.
            if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
                return true;
            }
            haveStat = true;
        } else if (type != DT_REG) {
            return true;
        }
        const QString path = folder + name;
        if (!IsPhotoExtension(name) || IsUnsafePath(path)) {
            return true;
        }
        // Asked after the name checks, so a file that is no photo does not end the walk when the
        // set is full. An empty limitReached means no limit.
        if (target_.limitReached && target_.limitReached()) {
            return false;
        }
        // For a link, st was already refilled by following it, so the size is that of the file it
        // leads to. A file that has vanished since it was listed is skipped.
        if (!haveStat && ::fstatat(dirFd, entry->d_name, &st, 0) != 0) {
            return true;
        }
        target_.offer(path, static_cast<qint64>(st.st_size));
        sinceYield_ = 0;
        return true;
    }

    const WalkTarget& target_;
    int sinceYield_ = 0;
};

} // namespace

bool IsPhotoExtension(const QString& strPath) {
    // The file name is cut off first so that a dot in a folder name does not count: "/a.b/photo"
    // has no extension, while "/a.b/x.y.Jpg" gives ".JPG".
    const QString fileName = strPath.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QString extension = fileName.mid(dot).toUpper();
    return extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG") ||
           extension == QLatin1String(".GIF") || extension == QLatin1String(".PNG") ||
           extension == QLatin1String(".BMP");
}

bool IsUnsafePath(const QString& strPath) {
    // A NUL cannot stand in a file name: the file system would see the name
    // cut there, another file's.
    return strPath.contains(QLatin1Char('\t')) || strPath.contains(QLatin1Char('\n')) ||
           strPath.contains(QLatin1Char('\r')) || strPath.contains(QChar(u'\0'));
}

void WalkFolder(const QString& strFolder, const WalkTarget& target) {
    if (strFolder.isEmpty()) {
        return;
    }
    Walker walker(target);
    walker.walk(strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/'));
}

void AddFolderFiles(const QString& strFolder) {
    WalkTarget target;
    target.limitReached = [] {
        // A released tray counts as a reached limit, which also keeps Count() from being called on
        // null.
        return !ProgramState.objTray || ProgramState.objTray->Count() >= ProgramState.intMaxPhotos;
    };
    target.offer = [](const QString& strPath, qint64 size) {
        // IsLoaded() is asked first because Get() would make a new window after Cancel has
        // unloaded the old one.
        if (ProgramState.blnAddingFiles && frmFilesCount::IsLoaded()) {
            frmFilesCount& form = frmFilesCount::Get();
            form.setIntFileCount(static_cast<std::int16_t>(form.intFileCount() + 1));
            form.setStrFileName(strPath.section(QLatin1Char('/'), -1));
            QCoreApplication::processEvents();
        }
        // The tray's exit may have released the set while events ran.
        const std::shared_ptr<clsTray> tray = ProgramState.objTray;
        // The local shared pointer keeps the tray alive during AddPhoto. If it is already gone,
        // raising the flag is how this callback ends the walk.
        if (!tray) {
            ProgramState.blnCancelAdding = true;
            return;
        }
        (void)tray->AddPhoto(strPath, {}, {});
        ProgramState.dblTotalSize += static_cast<double>(size);
    };
    WalkFolder(strFolder, target);
}

} // namespace modSendFiles
