#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Opens the path for reading only when it names a regular file (a link to
// one counts). A FIFO, a device or a socket is refused without blocking: the
// path is opened without waiting for a peer and checked on the open handle,
// so a FIFO swapped in after a check cannot hold the program either. A path
// holding a NUL names no file and is refused.
[[nodiscard]] bool OpenRegularFile(QFile& file, const QString& path);

// True when the path names a regular file (following links; never one
// holding a NUL). Does not open it.
[[nodiscard]] bool IsRegularFile(const QString& path);

} // namespace platform
