/*
 * Builds owner lock files from POSIX calls. The constructor writes the content to a unique staging
 * file, takes an exclusive flock and only then renames the file into place. The holder keeps the
 * descriptor open, and closing it drops the lock. takeAbandoned opens an existing file without
 * following links, tries a non-blocking exclusive lock and checks that the name still refers to
 * the file it locked. Copies are forbidden and moves leave the source at -1, so each descriptor is
 * closed by exactly one object.
 */
#include "OwnerLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumidex {

namespace {

// Formats errno as it stands when called, so callers must keep errno unchanged until then.
[[noreturn]] void fail(const QString& what, const QString& path) {
    throw std::runtime_error(QStringLiteral("%1 %2: %3")
                                 .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
}

// Loops over short writes and retries EINTR. A write of zero bytes counts as failure, so the loop
// cannot spin forever.
bool writeWhole(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

OwnerLock::OwnerLock(const QString& path, const QByteArray& content) : m_path(path) {
    // mkostemp replaces the six X characters and creates the file exclusively, so two owners never
    // share a staging file.
    QByteArray staging = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("cannot create"), path);
    const QByteArray finalName = QFile::encodeName(path);
    // Locking comes before the rename, so the final name never refers to an unlocked file that a
    // sweep would take for one whose owner is gone.
    if (!writeWhole(fd, content) || ::flock(fd, LOCK_EX) != 0 ||
        ::rename(staging.constData(), finalName.constData()) != 0) {
        // errno is saved because unlink and close may change it before fail reports it.
        const int error = errno;
        ::unlink(staging.constData());
        ::close(fd);
        errno = error;
        fail(QStringLiteral("cannot create"), path);
    }
    m_fd = fd;
}

OwnerLock::~OwnerLock() {
    release();
}

// The source is left at -1, so its destructor closes nothing.
OwnerLock::OwnerLock(OwnerLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}

OwnerLock& OwnerLock::operator=(OwnerLock&& other) noexcept {
    if (this != &other) {
        // Any lock this object held is dropped before it takes over the other one.
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void OwnerLock::release() {
    if (m_fd < 0)
        return;
    ::close(m_fd); // drops the lock
    m_fd = -1;
}

void OwnerLock::removeAndRelease() {
    if (m_fd < 0)
        return;
    // Removed while still locked: a sweep that opened it meanwhile fails to
    // take the lock and leaves it.
    ::unlink(QFile::encodeName(m_path).constData());
    release();
}

OwnerLock OwnerLock::takeAbandoned(const QString& path) {
    OwnerLock lock;
    // O_NOFOLLOW makes open fail on a symbolic link, so no lock is ever taken through a link. Read
    // access is enough for flock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return lock;
    // LOCK_NB returns at once while a living owner holds the lock, instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return lock;
    }
    // Locked, but perhaps only after its owner removed it (and its work)
    // on a clean finish: then there is nothing left to clear.
    struct stat opened {};
    struct stat named {};
    // lstat fails when the owner removed the file before letting go, and a different inode or
    // device means the name now refers to another file. Either way nothing is held.
    if (::fstat(fd, &opened) != 0 || ::lstat(QFile::encodeName(path).constData(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        ::close(fd);
        return lock;
    }
    lock.m_path = path;
    lock.m_fd = fd;
    return lock;
}

// pread reads from explicit offsets starting at 0, independent of the descriptor's position. EINTR
// is retried; an error or the end of the file stops the loop and returns what was read so far.
QByteArray OwnerLock::content() const {
    if (m_fd < 0)
        return {};
    QByteArray bytes;
    char buffer[4096];
    off_t offset = 0;
    while (true) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        offset += n;
    }
    return bytes;
}

} // namespace lumidex
