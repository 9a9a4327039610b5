/*
 * Writes a file beside its target under a hidden, unique name and renames it over the target on
 * commit, after syncing it to disk. The constructor lists the part first, through an owner lock in
 * the scratch base directory, then creates the part with O_EXCL. The caller writes to path() and
 * calls commit(). The destructor removes an uncommitted part with its SQLite companions and always
 * removes the listing. A failed listing is only logged, so the write goes on without crash
 * clean-up.
 */
#include "PartFile.h"

#include "ScratchDir.h"
#include "core/util/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace lumidex {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Draws each character uniformly from the 62 letters and digits; sizeof counts the terminating
// zero, hence the minus one.
QString randomName(int length) {
    static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name;
    for (int i = 0; i < length; ++i)
        name += QLatin1Char(symbols[QRandomGenerator::global()->bounded(int(sizeof symbols) - 1)]);
    return name;
}

// A listing that cannot be made costs only the clean-up after a crash; the
// export itself goes on.
OwnerLock listPart(const QString& partPath) {
    // The listing lies in the scratch base directory, where sweepListedParts looks for it. Its
    // content is the part path in file-system encoding, which the sweep decodes back.
    const QString registry = ScratchDir::baseDirectory();
    try {
        return OwnerLock(QDir(registry).filePath(PartFile::registryPrefix() + randomName(16) +
                                                 PartFile::registrySuffix()),
                         QFile::encodeName(partPath));
    } catch (const std::exception& error) {
        logger().error(QStringLiteral("part file not listed"),
                       {{"path", partPath}, {"error", QString::fromUtf8(error.what())}});
        // Returns a lock that is not held; removeAndRelease on it does nothing.
        return {};
    }
}

// fsync runs before the rename, so the renamed target holds the written bytes. errno is turned
// into text before close can change it.
void syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const QString reason = synced ? QString() : systemError();
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, reason).toStdString());
}

} // namespace

PartFile::PartFile(const QString& target, Access access) : m_target(target) {
    const QFileInfo info(target);
    // A folder target is refused before any listing or part is created.
    if (info.isDir())
        throw std::runtime_error(
            QStringLiteral("cannot replace %1: it is a folder").arg(target).toStdString());
    const QDir folder = info.absoluteDir();
    // With UserDefault, open applies the umask to 0666, for example 0644 under umask 022.
    const mode_t mode = access == Access::Private ? 0600 : 0666;
    // Up to 100 random names are tried. Only EEXIST leads to another try; any other error throws
    // at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For a target "/a/b.db" the part is "/a/.b.db." plus six random characters plus ".part",
        // which matches isPartFileName.
        const QString path = folder.filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                                             randomName(6) + QStringLiteral(".part"));
        // Listed before it exists: a crash in between leaves only a listing.
        OwnerLock listing = listPart(path);
        // O_EXCL with O_NOFOLLOW never opens an existing file or link. The part is created empty
        // and closed, and the writer opens it by path later.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            ::close(fd);
            m_path = path;
            m_listing = std::move(listing);
            return;
        }
        const int error = errno;
        // The listing of a name that could not be created goes at once.
        listing.removeAndRelease();
        if (error != EEXIST) {
            errno = error;
            throw std::runtime_error(QStringLiteral("cannot write to %1: %2")
                                         .arg(folder.path(), systemError())
                                         .toStdString());
        }
    }
    throw std::runtime_error(
        QStringLiteral("cannot write to %1: no free file name").arg(folder.path()).toStdString());
}

PartFile::~PartFile() {
    if (!m_committed) {
        // Companions are removed too, because a writer may have opened the part as an SQLite
        // database.
        for (const QString& path : QStringList{m_path} + sqliteCompanionFiles(m_path))
            ::unlink(QFile::encodeName(path).constData());
    }
    // After a commit the part name no longer exists, so only the listing goes.
    m_listing.removeAndRelease();
}

void PartFile::commit() {
    // std::filesystem::rename replaces an existing target. On failure m_committed stays false, so
    // the destructor removes the part and the target is left as it was.
    syncToDisk(m_path);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_path).toStdString(),
                            QFile::encodeName(m_target).toStdString(), error);
    if (error)
        throw std::runtime_error(QStringLiteral("cannot replace %1: %2")
                                     .arg(m_target, QString::fromStdString(error.message()))
                                     .toStdString());
    m_committed = true;
}

bool PartFile::isPartFileName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(QLatin1String(".part"));
}

QStringList sqliteCompanionFiles(const QString& databasePath) {
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

} // namespace lumidex
