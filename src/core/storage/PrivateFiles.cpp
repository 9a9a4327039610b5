/*
 * Sets owner-only modes with POSIX calls: folders 0700 and files 0600, created when asked.
 * Failures are logged with errno's text and never thrown, so callers go on.
 * makeDatabaseFilesPrivate combines them for a SQLite database: its folder, the database file
 * (created when missing), and its journal, WAL and shared-memory files when present.
 */
#include "PrivateFiles.h"

#include "core/util/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumidex {

namespace {

void logFailure(const char* what, const QString& path) {
    logger().error(QStringLiteral("cannot make private"),
                   {{"what", QString::fromLatin1(what)},
                    {"path", path},
                    {"error", QString::fromLocal8Bit(std::strerror(errno))}});
}

bool isSpecialPath(const QString& path) {
    // SQLite's in-memory and URI names are no files of ours.
    return path.isEmpty() || path.startsWith(QLatin1Char(':')) ||
           path.startsWith(QLatin1String("file:"));
}

} // namespace

void createFolderPrivate(const QString& folder) {
    // An existing folder keeps its mode here; makeFolderPrivate is the one that narrows it.
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return;
    const QString parent = QFileInfo(folder).absolutePath();
    // mkpath makes missing parents with the default mode; only the last folder gets 0700.
    if (parent != folder)
        QDir().mkpath(parent);
    // EEXIST covers a folder made by someone else between the check and mkdir.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        logFailure("create folder", folder);
}

void makeFolderPrivate(const QString& folder) {
    if (folder.isEmpty())
        return;
    createFolderPrivate(folder);
    struct stat info {};
    const QByteArray name = QFile::encodeName(folder);
    // lstat does not follow links, so a link or a non-folder at the path is left alone.
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        logFailure("folder", folder);
}

void makeFilePrivate(const QString& file, bool createMissing) {
    if (isSpecialPath(file))
        return;
    const QByteArray name = QFile::encodeName(file);
    // No link is followed: the mode of whatever it points at is not ours to set.
    const int fd = ::open(
        name.constData(),
        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (createMissing ? O_CREAT : 0), 0600);
    if (fd < 0) {
        // ENOENT (absent, not created) and ELOOP (the path is a link) are skipped without a log
        // entry.
        if (errno != ENOENT && errno != ELOOP)
            logFailure("file", file);
        return;
    }
    struct stat info {};
    // Only regular files are changed, and fchmod acts on the file already opened rather than on
    // whatever the path names later.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600 &&
        ::fchmod(fd, 0600) != 0)
        logFailure("file", file);
    ::close(fd);
}

void createFilePrivate(const QString& file) {
    if (isSpecialPath(file))
        return;
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        logFailure("create file", file);
}

void makeDatabaseFilesPrivate(const QString& databasePath) {
    if (isSpecialPath(databasePath))
        return;
    createFolderPrivate(QFileInfo(databasePath).absolutePath());
    makeFilePrivate(databasePath, true);
    // Without createMissing, side files that SQLite has not made yet are not created.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        makeFilePrivate(databasePath + QLatin1String(suffix), false);
}

} // namespace lumidex
