#pragma once

#include <QByteArray>
#include <QString>

namespace lumidex {

// Marks a piece of work on disk as owned by this process: a file whose
// exclusive flock the owner holds until it lets go or ends. The kernel drops
// the lock when the process dies, however it dies, so whoever can take the
// lock knows the owner is gone and may clear what it left behind.
class OwnerLock {
public:
    OwnerLock() = default;
    // Creates `path` holding `content`, already locked when it appears under
    // that name (it is written and locked under a temporary name first), so
    // a sweep never sees it unlocked while the owner lives. Throws on failure.
    OwnerLock(const QString& path, const QByteArray& content);
    ~OwnerLock();
    OwnerLock(OwnerLock&& other) noexcept;
    OwnerLock& operator=(OwnerLock&& other) noexcept;
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // Removes the file, then lets go of the lock.
    void removeAndRelease();

    // The lock of an owner that is gone: held on success, so that nobody
    // else clears the same leftovers at the same time. Not held when the
    // owner still runs or the file cannot be opened.
    static OwnerLock takeAbandoned(const QString& path);
    // What the owner wrote into its lock file; empty when unreadable.
    QByteArray content() const;

private:
    void release();

    QString m_path;
    int m_fd = -1;
};

} // namespace lumidex
