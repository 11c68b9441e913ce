#include "platform/shell/FolderHandle.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::shell {
namespace {

// One component of a path, as the bytes the system takes; empty when the
// name could reach anything but an entry of the folder itself.
QByteArray plainComponent(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/')) ||
        name.contains(QChar(0))) {
        return {};
    }
    return QFile::encodeName(name);
}

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the source for reading only when it is a regular file: opened
// without waiting for a peer and checked on the open descriptor.
int openRegularSource(const QString& source) {
    if (source.isEmpty() || source.contains(QChar(0))) {
        return -1;
    }
    const int fd =
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

bool copyBytes(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = ::write(to, buffer + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            written += w;
        }
    }
}

// Closes a descriptor on every way out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FolderHandle::~FolderHandle() {
    close();
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : parentFd_(std::exchange(other.parentFd_, -1)), fd_(std::exchange(other.fd_, -1)),
      parentPath_(std::move(other.parentPath_)), name_(std::move(other.name_)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        close();
        parentFd_ = std::exchange(other.parentFd_, -1);
        fd_ = std::exchange(other.fd_, -1);
        parentPath_ = std::move(other.parentPath_);
        name_ = std::move(other.name_);
    }
    return *this;
}

void FolderHandle::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (parentFd_ >= 0) {
        ::close(parentFd_);
        parentFd_ = -1;
    }
}

FolderHandle FolderHandle::openChild(const QString& parent, const QString& name, bool create) {
    FolderHandle handle;
    const QByteArray component = plainComponent(name);
    if (component.isEmpty() || parent.isEmpty() || parent.contains(QChar(0))) {
        return handle;
    }
    handle.parentPath_ = QFile::encodeName(parent);
    handle.name_ = component;
    handle.parentFd_ = ::open(handle.parentPath_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle.parentFd_ < 0) {
        return handle;
    }
    struct stat st {};
    if (create && ::fstatat(handle.parentFd_, component.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
        // One level: the parent exists. A name made by someone else in
        // between is opened as it is below, or refused.
        (void)::mkdirat(handle.parentFd_, component.constData(), 0777);
    }
    handle.fd_ =
        ::openat(handle.parentFd_, component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle.fd_ < 0) {
        handle.close();
    }
    return handle;
}

bool FolderHandle::inPlace() const {
    if (!isOpen()) {
        return false;
    }
    struct stat held {};
    struct stat atName {};
    struct stat parentHeld {};
    struct stat parentAtPath {};
    return ::fstat(fd_, &held) == 0 &&
           ::fstatat(parentFd_, name_.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameEntry(held, atName) && ::fstat(parentFd_, &parentHeld) == 0 &&
           ::stat(parentPath_.constData(), &parentAtPath) == 0 && sameEntry(parentHeld, parentAtPath);
}

bool FolderHandle::entryExists(const QString& name) const {
    const QByteArray component = plainComponent(name);
    if (!isOpen() || component.isEmpty()) {
        return true;
    }
    struct stat st {};
    return ::fstatat(fd_, component.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

NoReplaceCopy FolderHandle::copyFileNoReplace(const QString& source, const QString& name) const {
    const QByteArray target = plainComponent(name);
    if (!isOpen() || target.isEmpty()) {
        return NoReplaceCopy::Failed;
    }
    const Descriptor in(openRegularSource(source));
    if (in.get() < 0) {
        return NoReplaceCopy::Failed;
    }
    // A fresh temporary name, made only where nothing of that name exists
    // and never through a link. The copy is a new file of the user's: its
    // permissions are what the user's file mode mask leaves of read and
    // write for all.
    QByteArray temporary;
    int outFd = -1;
    for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
        temporary = ".zembra-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        outFd =
            ::openat(fd_, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (outFd < 0 && errno != EEXIST) {
            return NoReplaceCopy::Failed;
        }
    }
    if (outFd < 0) {
        return NoReplaceCopy::Failed;
    }
    const Descriptor out(outFd);
    const auto discard = [&] {
        (void)::unlinkat(fd_, temporary.constData(), 0);
        return NoReplaceCopy::Failed;
    };
    if (!copyBytes(in.get(), out.get()) || ::fsync(out.get()) != 0) {
        return discard();
    }
    int result = ::renameat2(fd_, temporary.constData(), fd_, target.constData(), RENAME_NOREPLACE);
    bool linked = false;
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link is made
        // only where no entry exists; the temporary name then goes.
        result = ::linkat(fd_, temporary.constData(), fd_, target.constData(), 0);
        linked = result == 0;
    }
    if (result != 0) {
        const bool exists = errno == EEXIST;
        (void)discard();
        return exists ? NoReplaceCopy::Exists : NoReplaceCopy::Failed;
    }
    if (linked) {
        (void)::unlinkat(fd_, temporary.constData(), 0);
    }
    return NoReplaceCopy::Copied;
}

} // namespace platform::shell
