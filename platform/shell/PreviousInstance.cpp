/*
 * Detects another running copy of a program through one lock file per process in a common folder.
 * The constructor takes this process's lock, and the lock is held while the marker lives, so the
 * marker must last as long as other copies should notice this one.
 */
#include "platform/shell/PreviousInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace platform::shell {
namespace {

QString lockFolder(const QString& programName) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return base + QLatin1Char('/') + programName + QStringLiteral("-instances");
}

} // namespace

InstanceMarker::InstanceMarker(const QString& programName)
    : programName_(programName), folder_(lockFolder(programName)) {
    QDir().mkpath(folder_);
    ownPath_ = folder_ + QStringLiteral("/%1.lock").arg(QCoreApplication::applicationPid());
    own_ = std::make_unique<QLockFile>(ownPath_);
    // Zero turns off expiry by age, so a long-running process keeps its lock.
    own_->setStaleLockTime(0);
    // A lock file with this process id can only be a dead process's leftover.
    QFile::remove(ownPath_);
    (void)own_->tryLock(0);
}

InstanceMarker::~InstanceMarker() = default;

bool InstanceMarker::inCurrentFolder() const {
    return lockFolder(programName_) == folder_;
}

bool InstanceMarker::previousInstance() const {
    const QStringList locks = QDir(folder_).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString& name : locks) {
        const QString path = folder_ + QLatin1Char('/') + name;
        // Trying our own lock through a second QLockFile would fail and look like another copy.
        if (path == ownPath_) {
            continue;
        }
        QLockFile other(path);
        other.setStaleLockTime(0);
        if (other.tryLock(0)) {
            // Nobody held it: a leftover of a copy that did not end cleanly.
            other.unlock();
            continue;
        }
        // Only a lock held elsewhere counts; other errors, such as missing permission, do not.
        if (other.error() == QLockFile::LockFailedError) {
            return true;
        }
    }
    return false;
}

} // namespace platform::shell
