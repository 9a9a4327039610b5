/*
 * Holds the advisory lock beside a database with flock: tryAcquire opens or creates "<db>.lock" at
 * 0600, takes an exclusive lock without waiting, and keeps the descriptor until release or
 * destruction. isHeldElsewhere probes the same file with a shared lock on a fresh descriptor and
 * closes it at once.
 */
#include "DatabaseLock.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumidex {

namespace {

int openLockFile(const QString& path, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_CLOEXEC keeps started child processes from inheriting the descriptor and with it the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

} // namespace

DatabaseLock::DatabaseLock(const QString& databasePath) : m_path(lockPathFor(databasePath)) {}

DatabaseLock::~DatabaseLock() {
    release();
}

QString DatabaseLock::lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

bool DatabaseLock::tryAcquire() {
    if (m_fd >= 0)
        return true;
    m_error.clear();
    const int fd = openLockFile(m_path, &m_error);
    if (fd < 0)
        return false;
    // EWOULDBLOCK means someone else holds it; error stays empty then, so after false an empty
    // error() tells a busy lock from a failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void DatabaseLock::release() {
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool DatabaseLock::isHeldElsewhere(const QString& databasePath) {
    const QString path = lockPathFor(databasePath);
    // A missing lock file is read as not held, and the probe creates nothing.
    if (!QFileInfo::exists(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared probe: it fails exactly while someone holds the exclusive lock.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace lumidex
