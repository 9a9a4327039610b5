/*
 * Creates the private scratch folders: each ScratchDir makes a uniquely named folder under the
 * base directory through QTemporaryDir, then locks an owner file inside it that holds the process
 * id. The base directory is the test override when one is set, else the user's cache folder
 * narrowed to the owner, else the system temporary folder. filePath only joins a name to the
 * folder, or with createPrivate also creates or empties an owner-only file first.
 */
#include "ScratchDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace lumidex {

namespace {

// A function-local static, so the override exists before any ScratchDir is made; an empty value
// means no override.
QString& baseOverride() {
    static QString directory;
    return directory;
}

} // namespace

QString ScratchDir::baseDirectory() {
    if (!baseOverride().isEmpty())
        return baseOverride();
    // The cache folder is on disk and the user's own; the shared temporary
    // folder may be a small RAM disk that others can list.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // mkpath also returns true for an existing folder, so an existing cache folder is reused and
    // its mode is narrowed again on every call.
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return cache;
    }
    return QDir::tempPath();
}

void ScratchDir::setBaseDirectoryForTesting(const QString& directory) {
    baseOverride() = directory;
}

QString ScratchDir::namePrefix() {
    return QStringLiteral("scratch-");
}

QString ScratchDir::ownerFileName() {
    return QStringLiteral("owner.lock");
}

ScratchDir::ScratchDir()
    : m_dir(std::make_unique<QTemporaryDir>(
          QDir(baseDirectory()).filePath(namePrefix() + QStringLiteral("XXXXXX")))) {
    // mkdtemp makes the folder 0700 with an unpredictable name.
    if (!m_dir->isValid())
        throw std::runtime_error(
            ("cannot create a private temporary folder: " + m_dir->errorString()).toStdString());
    // The lock is taken only once the folder exists, since its file lives inside it.
    m_owner = OwnerLock(m_dir->filePath(ownerFileName()),
                        QByteArray::number(QCoreApplication::applicationPid()));
}

ScratchDir::~ScratchDir() = default;

QString ScratchDir::path() const {
    return m_dir->path();
}

QString ScratchDir::filePath(const QString& name, bool createPrivate) const {
    const QString path = m_dir->filePath(name);
    if (createPrivate) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error(
                QStringLiteral("cannot create %1: %2").arg(path, file.errorString()).toStdString());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return path;
}

} // namespace lumidex
