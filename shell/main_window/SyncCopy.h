#pragma once

#include <QString>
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

// The folder the chooser handed back, as one name below the sync folder:
// empty when the name is not one plain component ("", ".", "..", a
// separator, a control character), so nothing can lead outside.
[[nodiscard]] bool IsPlainFolderName(const QString& name);

// Makes (one level) or finds the folder below the sync folder and checks
// that it really lies there: a folder, not a link, whose real parent is the
// sync folder's real path. Its path with a trailing "/", or empty text.
[[nodiscard]] QString DestinationFolder(const QString& syncFolder, const QString& name);

} // namespace SyncCopy
