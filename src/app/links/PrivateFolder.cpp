#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lumidex {

namespace {

constexpr mode_t kPrivate = S_IRWXU;

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A runtime folder the session made for this user alone.
bool usableRuntimeDir(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

bool ensurePrivateFolder(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(native.constData(), kPrivate) != 0 && errno != EEXIST) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        setError(error, QStringLiteral("not a folder"));
        return false;
    }
    if (info.st_uid != ::getuid()) {
        setError(error, QStringLiteral("owned by uid ") + QString::number(info.st_uid));
        return false;
    }
    if ((info.st_mode & 07777) != kPrivate && ::chmod(native.constData(), kPrivate) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

QString handOverFolder(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        usableRuntimeDir(runtime)
            ? QDir(runtime).filePath(QStringLiteral("lumidex"))
            : QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                  .filePath(QStringLiteral("sockets"));
    return ensurePrivateFolder(folder, error) ? folder : QString();
}

} // namespace lumidex
