#include "DatabaseService.h"

#include "BackupExceptions.h"
#include "PlatformFiles.h"
#include "SnapshotFile.h"
#include "core/db/MyDatabase.h"
#include "core/util/Background.h"
#include "core/util/Logger.h"
#include "core/util/Timestamp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

#include <filesystem>

namespace lumidex {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

bool isSameFile(const QString& a, const QString& b) {
    std::error_code error;
    return std::filesystem::equivalent(a.toStdString(), b.toStdString(), error) && !error;
}

ScratchFile snapshotToScratch(DbSession& session, const QString& fileName) {
    auto scratch = std::make_shared<ScratchDir>();
    const QString path = scratch->filePath(QFileInfo(fileName).fileName(), true);
    session.connection().backupTo(path);
    return ScratchFile(scratch, path);
}

// What a restore without confirmation does with a refusal.
bool acceptPreparation(const RestorePreparation& preparation, const QString& path) {
    switch (preparation.outcome) {
    case RestoreOutcome::Ready:
        return true;
    case RestoreOutcome::Empty:
        printConsole(path + QStringLiteral(" is empty. Probably by share to self"));
        throw BackupToSelfException(path);
    case RestoreOutcome::Unreadable:
        printConsole(path + QStringLiteral(" is not valid database, ") + preparation.detail);
        throw BackupToSelfException(path);
    case RestoreOutcome::Failed:
        throw std::runtime_error(preparation.detail.toStdString());
    default:
        printConsole(path + QStringLiteral(" is not valid database, ") + preparation.detail);
        return false;
    }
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

bool DatabaseService::isDatabaseFile(const QString& path, const QString& databasePath) {
    if (databasePath.isEmpty())
        return false;
    return isSameFile(path, databasePath) ||
           QFileInfo(path).absoluteFilePath() == QFileInfo(databasePath).absoluteFilePath();
}

namespace {

struct BeforeRestoreCopy {
    QString path;
    QString time;
    int counter;
};

QList<BeforeRestoreCopy> listBeforeRestoreCopies(const QString& databasePath) {
    const QFileInfo live(databasePath);
    const QRegularExpression pattern(QLatin1Char('^') +
                                     QRegularExpression::escape(live.fileName()) +
                                     QStringLiteral("\\.before-restore-(\\d{12})(?:-(\\d+))?$"));
    QList<BeforeRestoreCopy> copies;
    const QDir dir = live.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            copies.append({dir.filePath(name), match.captured(1),
                           match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        return a.time != b.time ? a.time < b.time : a.counter < b.counter;
    });
    return copies;
}

// Two restores within one second keep a copy each. The number goes above
// every copy of that second, not into a gap pruning left: a reused number
// would sort the newest copy before older ones and prune it first.
QString newBeforeRestorePath(const QString& databasePath) {
    const QString time = timestampString();
    int highest = 0;
    for (const BeforeRestoreCopy& copy : listBeforeRestoreCopies(databasePath)) {
        if (copy.time == time)
            highest = std::max(highest, copy.counter);
    }
    const QString base = databasePath + QStringLiteral(".before-restore-") + time;
    return highest == 0 ? base : base + QLatin1Char('-') + QString::number(highest + 1);
}

void pruneBeforeRestoreCopies(const QString& databasePath) {
    QList<BeforeRestoreCopy> copies = listBeforeRestoreCopies(databasePath);
    while (copies.size() > DatabaseService::kBeforeRestoreCopies) {
        const QString oldest = copies.takeFirst().path;
        if (!QFile::remove(oldest))
            logger().error(QStringLiteral("old restore copy not removed"), {{"path", oldest}});
    }
}

// The restored database is built beside the damaged one, so that it can be
// renamed into its place.
QString privateCopyBeside(const QString& source, const QString& databasePath) {
    const QFileInfo live(databasePath);
    QTemporaryFile part(live.absoluteDir().filePath(QLatin1Char('.') + live.fileName() +
                                                    QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        throw std::runtime_error(QStringLiteral("cannot write to %1: %2")
                                     .arg(live.absolutePath(), part.errorString())
                                     .toStdString());
    part.close();
    {
        SqliteConnection from(source, SqliteConnection::Mode::ReadOnly);
        from.backupTo(part.fileName());
    }
    part.setAutoRemove(false);
    return part.fileName();
}

} // namespace

QStringList DatabaseService::beforeRestoreCopies(const QString& databasePath) {
    QStringList paths;
    for (const BeforeRestoreCopy& copy : listBeforeRestoreCopies(databasePath))
        paths << copy.path;
    return paths;
}

QString DatabaseService::backupFileName() {
    return QStringLiteral("lumidex_") + timestampString() + QStringLiteral(".db");
}

QFuture<ScratchFile> DatabaseService::copyDatabaseToTempDir(const QString& fileName,
                                                            MyDatabase& db) {
    return db.run([fileName](DbSession& session) { return snapshotToScratch(session, fileName); });
}

QFuture<QByteArray> DatabaseService::readDatabaseBytes(MyDatabase& db) {
    return db.run([](DbSession& session) {
        const ScratchFile copy = snapshotToScratch(session, QStringLiteral("snapshot.db"));
        return readAll(copy.path());
    });
}

QFuture<void> DatabaseService::exportDatabaseTo(const QString& targetPath, MyDatabase& db) {
    return db.run([targetPath](DbSession& session) {
        // A file renamed over the open database would take every later write
        // into a file that no longer has a name.
        if (isDatabaseFile(targetPath, session.connection().path()))
            throw std::runtime_error("cannot export over the database in use");
        // A file for the user: it gets the mode any file he saves gets.
        writeSnapshotAtomically(session.connection(), targetPath, PartFile::Access::UserDefault);
        logger().info(QStringLiteral("backup exported"), {{"path", targetPath}});
    });
}

QFuture<bool> DatabaseService::exportDatabase(MyDatabase& db, PlatformFiles& files) {
    const QString name = backupFileName();
    if (files.sharesInsteadOfSaving()) {
        return copyDatabaseToTempDir(name, db).then([&files](const ScratchFile& copy) {
            files.shareFile(copy.path());
            return true;
        });
    }
    const std::optional<QString> target = files.selectSaveFilePath(name);
    if (!target)
        return QtFuture::makeReadyFuture(false);
    return exportDatabaseTo(*target, db).then([] { return true; });
}

QFuture<bool> DatabaseService::importDatabase(MyDatabase& db, PlatformFiles& files) {
    const std::optional<QString> picked = files.pickFilePath();
    if (!picked)
        return QtFuture::makeReadyFuture(false);
    return replaceDatabase(*picked, db, files);
}

QFuture<RestorePreparation> DatabaseService::prepareRestore(const QString& path, MyDatabase& db) {
    const QString live = db.path();
    return runInBackground([path, live] { return lumidex::prepareRestore(path, live); });
}

QFuture<QString> DatabaseService::restorePrepared(const RestoreCandidate& candidate,
                                                  MyDatabase& db) {
    return db.runOnWorker([candidate](DatabaseWorker& worker) {
        const QString live = worker.path();
        QString kept;
        if (worker.checkSound()) {
            // Only now that the candidate is complete: a refused or failed
            // candidate must leave the copies as they were.
            kept = newBeforeRestorePath(live);
            writeSnapshotAtomically(worker.session().connection(), kept);
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
            try {
                worker.session().restoreFrom(candidate.copy.path());
            } catch (...) {
                // The live database is as it was: the copy is no generation.
                QFile::remove(kept);
                throw;
            }
            pruneBeforeRestoreCopies(live);
        } else {
            const QString replacement = privateCopyBeside(candidate.copy.path(), live);
            try {
                kept = worker.replaceDamaged(replacement);
            } catch (...) {
                QFile::remove(replacement);
                throw;
            }
        }
        logger().info(QStringLiteral("database restored"),
                      {{"cards", QString::number(candidate.cards)},
                       {"version", QString::number(candidate.schemaVersion)},
                       {"kept", kept}});
        return kept;
    });
}

QFuture<bool> DatabaseService::replaceDatabase(const QString& givenPath, MyDatabase& db,
                                               PlatformFiles& files) {
    const QString path = files.normalizeSharedPath(givenPath);
    if (!files.fileAccessAllowed())
        return QtFuture::makeReadyFuture(false);
    return prepareRestore(path, db)
        .then([path](const RestorePreparation& preparation) {
            return acceptPreparation(preparation, path) ? preparation.candidate
                                                        : std::optional<RestoreCandidate>();
        })
        .then([&db](const std::optional<RestoreCandidate>& candidate) {
            if (!candidate)
                return QtFuture::makeReadyFuture(false);
            return restorePrepared(*candidate, db).then([](const QString&) { return true; });
        })
        .unwrap();
}

QFuture<void> DatabaseService::restoreFromFile(const QString& path, MyDatabase& db) {
    return prepareRestore(path, db)
        .then([&db](const RestorePreparation& preparation) {
            if (!preparation.ready())
                throw std::runtime_error(
                    ("not a backup that can be restored: " + preparation.detail).toStdString());
            return restorePrepared(*preparation.candidate, db).then([](const QString&) {});
        })
        .unwrap();
}

QFuture<void> DatabaseService::replaceDatabaseByBytes(const QByteArray& bytes, MyDatabase& db) {
    return runInBackground([bytes] {
               auto scratch = std::make_shared<const ScratchDir>();
               const QString path = scratch->filePath(QStringLiteral("download.db"), true);
               QFile file(path);
               if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                   !file.flush())
                   throw std::runtime_error(
                       ("cannot write the downloaded database: " + file.errorString())
                           .toStdString());
               return ScratchFile(scratch, path);
           })
        .then([&db](const ScratchFile& download) {
            // The copy lives until the restore has taken what it needs.
            return restoreFromFile(download.path(), db).then([download] {});
        })
        .unwrap();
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
    const RestorePreparation preparation = lumidex::prepareRestore(path, {});
    if (preparation.outcome == RestoreOutcome::Empty) {
        printConsole(path + QStringLiteral(" is empty. Probably by share to self"));
        return false;
    }
    if (!preparation.ready()) {
        printConsole(path + QStringLiteral(" is not valid database, ") + preparation.detail);
        return false;
    }
    return true;
}

QFuture<void> DatabaseService::vacuum(MyDatabase& db) {
    return db.vacuum();
}

}  // namespace lumidex
