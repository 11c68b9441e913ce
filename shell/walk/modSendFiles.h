#pragma once

#include <QString>
#include <functional>

namespace modSendFiles {

// True when the file name's extension, upper-cased, is one the photo set takes.
[[nodiscard]] bool IsPhotoExtension(const QString& strPath);

// True when the path cannot travel in an upload job's tab-joined file list
// (it holds a tab or a line break) or names no file at all (it holds a NUL);
// the intake treats it as a wrong type.
[[nodiscard]] bool IsUnsafePath(const QString& strPath);

// What a walk does with the files it finds: limitReached() is asked before a
// photo file is offered and stops the whole walk once true; offer() gets the
// photo file's full path and its size in bytes.
struct WalkTarget {
    std::function<bool()> limitReached;
    std::function<void(const QString& strPath, qint64 size)> offer;
};

// Walks the folder (a path ending in "/") and its subfolders depth first, in
// the order the file system lists them, and offers every regular file with a
// photo extension. A dropped folder that is a link is walked; links to
// folders found below it are not followed (a loop such as "self -> ." would
// never end). FIFOs, devices and sockets are never offered, nor paths that
// hold a tab or a line break. A folder that cannot be listed adds nothing.
// Every level stops once the limit is reached, once blnCancelAdding is set
// (left set for the caller to clear), or once the photo set is released. The
// walk yields to the event loop after every offered file and every few
// hundred entries, so a large tree without photos keeps the program responsive.
void WalkFolder(const QString& strFolder, const WalkTarget& target);

// The walk of a dropped folder into the program's photo set: the limit is
// intMaxPhotos, each offered file goes to AddPhoto with an empty attribution
// and description, its size is added to dblTotalSize, and while
// blnAddingFiles is set the progress window shows the file and the count.
void AddFolderFiles(const QString& strFolder);

} // namespace modSendFiles
