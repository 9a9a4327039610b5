#include "DatabaseService.h"

#include "BackupExceptions.h"
#include "DatabaseFileCheck.h"
#include "PlatformFiles.h"
#include "core/db/MyDatabase.h"
#include "core/util/Logger.h"
#include "core/util/Timestamp.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace lumidex {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

// Restores from a file already known to be a usable database; runs on the
// database thread between statements.
void restoreValidated(DbSession& session, const QString& path) {
    session.restoreFrom(path);
    logger().info(QStringLiteral("database restored"), {{"from", path}});
}

}  // namespace

QString DatabaseService::getDatabaseFilePath() {
    static const QString path = [] {
        const QString directory =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return QDir(directory).filePath(QStringLiteral("lumidex.db"));
    }();
    return path;
}

QFileInfo DatabaseService::getDatabaseFile() {
    return QFileInfo(getDatabaseFilePath());
}

QString DatabaseService::backupFileName() {
    return QStringLiteral("lumidex_") + timestampString() + QStringLiteral(".db");
}

QFuture<QString> DatabaseService::copyDatabaseToTempDir(const QString& fileName, MyDatabase& db) {
    const QString target = QDir(QDir::tempPath()).filePath(QFileInfo(fileName).fileName());
    return db.run([target](DbSession& session) {
        QFile::remove(target);
        session.connection().backupTo(target);
        return target;
    });
}

QFuture<QByteArray> DatabaseService::readDatabaseBytes(MyDatabase& db) {
    return db.run([](DbSession& session) {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            throw std::runtime_error("no temporary directory");
        const QString path = scratch.filePath(QStringLiteral("snapshot.db"));
        session.connection().backupTo(path);
        return readAll(path);
    });
}

QFuture<bool> DatabaseService::exportDatabase(MyDatabase& db, PlatformFiles& files) {
    const QString name = backupFileName();
    return readDatabaseBytes(db).then([name, &files](const QByteArray& bytes) {
        return files.exportBytes(name, bytes);
    });
}

QFuture<bool> DatabaseService::importDatabase(MyDatabase& db, PlatformFiles& files) {
    const std::optional<QString> picked = files.pickFilePath();
    if (!picked)
        return QtFuture::makeReadyFuture(false);
    return replaceDatabase(*picked, db, files);
}

QFuture<bool> DatabaseService::replaceDatabase(const QString& givenPath, MyDatabase& db,
                                               PlatformFiles& files) {
    const QString path = files.normalizeSharedPath(givenPath);
    if (!files.fileAccessAllowed())
        return QtFuture::makeReadyFuture(false);
    return db.run([path](DbSession& session) {
        if (testBackupToSelf(path))
            throw BackupToSelfException(path);
        if (!testValidDatabaseFile(path))
            return false;
        restoreValidated(session, path);
        return true;
    });
}

QFuture<void> DatabaseService::replaceDatabaseByBytes(const QByteArray& bytes, MyDatabase& db) {
    return db.run([bytes](DbSession& session) {
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("restore.db"));
        QFile file(path);
        if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error("cannot write the downloaded database to a temporary file");
        file.close();
        const DatabaseFileReport report = inspectDatabaseFile(path);
        if (!report.usable())
            throw std::runtime_error(
                ("not a usable Lumidex database: " + report.error).toStdString());
        restoreValidated(session, path);
    });
}

bool DatabaseService::testBackupToSelf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printConsole(path + QStringLiteral(" is not valid database, ") + file.errorString());
        return true;
    }
    if (file.size() == 0) {
        printConsole(path + QStringLiteral(" is empty. Probably by share to self"));
        return true;
    }
    return false;
}

bool DatabaseService::testValidDatabaseFile(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() == 0) {
        printConsole(path + QStringLiteral(" is empty. Probably by share to self"));
        return false;
    }
    const DatabaseFileReport report = inspectDatabaseFile(path);
    if (!report.usable()) {
        printConsole(path + QStringLiteral(" is not valid database, ") + report.error);
        return false;
    }
    return true;
}

QFuture<void> DatabaseService::vacuum(MyDatabase& db) {
    return db.vacuum();
}

}  // namespace lumidex
