#pragma once

#include "RestoreCandidate.h"
#include "ScratchDir.h"

#include <QByteArray>
#include <QFileInfo>
#include <QFuture>
#include <QString>
#include <QStringList>

namespace lumidex {

class MyDatabase;
class PlatformFiles;

// The database file and the file operations that backup, restore, export and
// cloud backup are built on. Database work runs on the database thread,
// other file work on a pool thread; nothing here blocks the caller.
class DatabaseService {
public:
    // "lumidex.db" in the application data directory; computed once.
    static QString getDatabaseFilePath();
    static QFileInfo getDatabaseFile();
    // Whether `path` names the database file at `databasePath` (also through
    // another name or link): nothing may be written over it.
    static bool isDatabaseFile(const QString& path, const QString& databasePath);
    // The live database as it was before each of the latest restores, beside
    // it as "<name>.before-restore-<yyMMddHHmmss>", so that a mistaken import
    // can be undone by hand; oldest first.
    static QStringList beforeRestoreCopies(const QString& databasePath);
    static constexpr int kBeforeRestoreCopies = 5;

    // "lumidex_" + timestamp + ".db".
    static QString backupFileName();

    // A consistent copy of the live database named `fileName` in a private
    // scratch folder, which goes when the last copy of the handle does.
    static QFuture<ScratchFile> copyDatabaseToTempDir(const QString& fileName, MyDatabase& db);
    // The bytes of a consistent copy of the live database.
    static QFuture<QByteArray> readDatabaseBytes(MyDatabase& db);

    // Writes a consistent copy to `targetPath`: an existing file there is
    // replaced only by a complete copy.
    static QFuture<void> exportDatabaseTo(const QString& targetPath, MyDatabase& db);
    // The platform's export: save dialog, or share sheet on phones. False
    // when the user cancelled.
    static QFuture<bool> exportDatabase(MyDatabase& db, PlatformFiles& files);
    // Lets the user pick a backup and restores it; false when nothing was
    // picked or the file is not a usable backup.
    static QFuture<bool> importDatabase(MyDatabase& db, PlatformFiles& files);

    // Copies, upgrades and checks the file at `path` in private; the live
    // database is not touched. Runs on a pool thread.
    static QFuture<RestorePreparation> prepareRestore(const QString& path, MyDatabase& db);
    // Keeps the live database as a new before-restore copy (the oldest
    // beyond kBeforeRestoreCopies go), then replaces its whole content by the
    // candidate and signals every table. Nothing changes, the copies kept
    // before included, unless every step succeeds. A live file that cannot
    // be opened or fails SQLite's quick check is moved aside as damaged
    // instead of copied. The future carries where the old database is kept.
    static QFuture<QString> restorePrepared(const RestoreCandidate& candidate, MyDatabase& db);

    // Prepares and restores without asking. Fails with BackupToSelfException
    // for an empty or unreadable file; false, with nothing changed, when
    // access is refused or the file is not a backup that can be restored
    // (the live database itself included).
    static QFuture<bool> replaceDatabase(const QString& path, MyDatabase& db, PlatformFiles& files);
    // Restores the file at `path` (a private download) without asking; fails
    // when it is not a backup that can be restored, leaving the live database
    // untouched.
    static QFuture<void> restoreFromFile(const QString& path, MyDatabase& db);
    // The same from downloaded bytes.
    static QFuture<void> replaceDatabaseByBytes(const QByteArray& bytes, MyDatabase& db);

    // Synchronous: true when the file is empty or cannot be read.
    static bool testBackupToSelf(const QString& path);
    // Synchronous file work; call it off the UI thread. True only for a
    // Lumidex database that passes SQLite's quick check and can be upgraded.
    // The file itself is never modified.
    static bool testValidDatabaseFile(const QString& path);

    static QFuture<void> vacuum(MyDatabase& db);
};

}  // namespace lumidex
