#pragma once

#include "platform/shell/FolderHandle.h"

#include <QString>
#include <cstdint>
#include <functional>

// The names and checks of a copy into a desktop client's sync folder.
namespace SyncCopy {

// The k-th other name of a file that clashes: the extension (from the last
// dot, with the dot) stays at the end; the base is the name with every
// occurrence of that extension removed; between them " (k) ", so IMG_1.jpg
// becomes "IMG_1 (1) .jpg" and x.jpg.jpg "x (1) .jpg".
[[nodiscard]] QString ClashName(const QString& fileName, int k);

// The first name for the file in the folder (its own, then the clash names
// k = 1, 2, ...) that no entry of any kind has; yield runs after each name
// that is taken. Empty when none is free within a bound.
[[nodiscard]] QString FreeName(const QString& folder, const QString& fileName,
                               const std::function<void()>& yield = {});
// The same, looked up in the held folder.
[[nodiscard]] QString FreeName(const platform::shell::FolderHandle& folder, const QString& fileName,
                               const std::function<void()>& yield = {});

// The folder the chooser handed back, as one name below the sync folder:
// empty when the name is not one plain component ("", ".", "..", a
// separator, a control character), so nothing can lead outside.
[[nodiscard]] bool IsPlainFolderName(const QString& name);

// Makes (one level) or finds the folder below the sync folder and holds it
// open: a folder, not a link, opened through the sync folder's real path,
// so its real parent is the sync folder. Every photo is then written
// through the handle, into that folder and nowhere else. path receives the
// folder's path with a trailing "/"; an unopened handle and empty text when
// the name or the folder is unusable.
[[nodiscard]] platform::shell::FolderHandle OpenDestination(const QString& syncFolder, const QString& name,
                                                            QString& path);

// The path OpenDestination gives, the handle let go.
[[nodiscard]] QString DestinationFolder(const QString& syncFolder, const QString& name);

// A test seam: while set, the copy calls it after each photo it has worked
// (copied or not) with the number worked so far, between the photos' yields.
// Returns the one set before.
using StepHook = std::function<void(std::int32_t worked)>;
StepHook setStepHook(StepHook hook);
// Called by the copy after each photo.
void photoWorked(std::int32_t worked);

} // namespace SyncCopy
