#pragma once

#include <QString>

namespace lumidex {

// An exclusive advisory lock on a file beside a database ("<db>.lock"), held
// by the window for its whole life. The kernel drops it when the holder's
// process ends, also on a crash, so a lock is never stale; a stopped holder
// keeps it. Other processes (the command line) ask whether a window holds it.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    static QString lockPathFor(const QString& databasePath);

    // Takes the lock without waiting; false when another process holds it
    // (or the lock file cannot be opened, see error()).
    bool tryAcquire();
    bool isHeld() const { return m_fd >= 0; }
    void release();
    QString error() const { return m_error; }

    // True while some other process holds the lock of `databasePath`.
    static bool isHeldElsewhere(const QString& databasePath);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace lumidex
