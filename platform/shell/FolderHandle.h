#pragma once

#include <QByteArray>
#include <QString>

namespace platform::shell {

// The outcomes of FolderHandle::copyFileNoReplace.
enum class NoReplaceCopy {
    Copied,
    Exists, // an entry of the name appeared first; nothing written
    Failed, // the source could not be read or the copy not written
};

// A folder held open by its handle. Every name looked up or made through it
// is taken in this very folder, whatever happens to its path meanwhile: a
// folder that another writer renames, or swaps for a link to somewhere
// else, after it was opened cannot send a write elsewhere.
class FolderHandle final {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens the folder `name` directly inside the folder at `parent`. Links
    // on the way to the parent are followed; `name` must be one plain
    // component (not empty, ".", "..", no "/" or NUL) naming a real folder,
    // never a link. With create set, a missing name is made first (one
    // level). The handle is not open when any of this fails.
    [[nodiscard]] static FolderHandle openChild(const QString& parent, const QString& name, bool create);

    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }

    // True while the held folder is still the entry `name` of its parent and
    // the parent still stands at its path.
    [[nodiscard]] bool inPlace() const;

    // True when the folder holds an entry of any kind of this name (a link,
    // even a broken one, counts and is not followed). A name that is not one
    // plain component counts as taken.
    [[nodiscard]] bool entryExists(const QString& name) const;

    // Copies a regular file into the folder as `name`, which must not exist.
    // The bytes go to a temporary file made in the folder (never through a
    // link), which then takes the name only if no entry of that name exists
    // at that moment: an existing entry is never replaced and a failed copy
    // leaves nothing. A source that is not a regular file (a FIFO, a device)
    // fails without blocking. The copy's permissions are those the user's
    // file mode mask gives a new file.
    [[nodiscard]] NoReplaceCopy copyFileNoReplace(const QString& source, const QString& name) const;

private:
    void close();

    int parentFd_ = -1;
    int fd_ = -1;
    QByteArray parentPath_;
    QByteArray name_;
};

} // namespace platform::shell
