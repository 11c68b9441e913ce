#pragma once

#include <QString>
#include <QStringList>

// The shell's silent file operations and the file search, on Qt's file
// system classes. Every call reports success as a plain Boolean; none shows
// anything.
namespace platform::shell {

// True when the text holds a wildcard ("*" or "?") in its last component.
[[nodiscard]] bool hasWildcards(const QString& path);

// The entries a directory listing of the path finds (a path with wildcards in
// its last component is a pattern over its folder), hidden entries included.
// Each entry is a full path. Folders are listed only when asked for.
[[nodiscard]] QStringList findEntries(const QString& path, bool includeFolders);

// Deletes a file or a whole folder tree; to the desktop's trash when
// allowUndo is set. False when nothing was there or the deletion failed.
[[nodiscard]] bool deletePath(const QString& path, bool allowUndo);

// Copies a file, or a folder tree, onto the destination, overwriting what is
// there. A destination that is an existing folder receives the source under
// its own name. The file is written beside its destination and renamed over
// it, so a failed copy never leaves a half-written file.
[[nodiscard]] bool copyPath(const QString& source, const QString& destination);

// True when the path names an entry of any kind: a file, a folder, a link
// (even one whose target is missing) or anything else.
[[nodiscard]] bool entryExists(const QString& path);

} // namespace platform::shell
