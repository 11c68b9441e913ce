#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Whether another copy of this program runs for this user. Every running copy
// holds a lock file of its own in one folder; another copy runs when another
// lock in that folder is held by a live process. Locks left by a crashed copy
// are stale and are cleared on the way.
namespace platform::shell {

class InstanceMarker {
public:
    // Registers this process as a running copy of the named program.
    explicit InstanceMarker(const QString& programName);
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;

    // True when another copy of the program holds its lock.
    [[nodiscard]] bool previousInstance() const;

    // Whether the lock lies in the folder the program's copies use now (the
    // user's runtime folder may change within a process).
    [[nodiscard]] bool inCurrentFolder() const;

private:
    QString programName_;
    QString folder_;
    QString ownPath_;
    std::unique_ptr<QLockFile> own_;
};

} // namespace platform::shell
