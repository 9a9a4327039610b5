#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QFuture>
#include <QString>

namespace lumidex {

class MyDatabase;
class PlatformFiles;

// The database file and the file operations that backup, restore, export and
// cloud backup are built on. Everything that touches files or the database
// runs on the database thread; the futures complete there.
class DatabaseService {
public:
    // "lumidex.db" in the application data directory; computed once.
    static QString getDatabaseFilePath();
    static QFileInfo getDatabaseFile();

    // "lumidex_" + timestamp + ".db".
    static QString backupFileName();

    // A consistent copy of the live database in the temporary directory under
    // `fileName`; the future gives its path.
    static QFuture<QString> copyDatabaseToTempDir(const QString& fileName, MyDatabase& db);
    // The bytes of a consistent copy of the live database.
    static QFuture<QByteArray> readDatabaseBytes(MyDatabase& db);

    // Hands a consistent copy to the platform's export (save dialog / share sheet).
    static QFuture<bool> exportDatabase(MyDatabase& db, PlatformFiles& files);
    // Lets the user pick a backup and restores it; false when nothing was picked
    // or the file is not a usable backup.
    static QFuture<bool> importDatabase(MyDatabase& db, PlatformFiles& files);

    // Restores from the file at `path`. Fails with BackupToSelfException for an
    // empty or unreadable file; false, with nothing changed, when access is
    // refused or the file is not a usable Lumidex database.
    static QFuture<bool> replaceDatabase(const QString& path, MyDatabase& db, PlatformFiles& files);
    // Restores from downloaded bytes (cloud restore); fails when they are not a
    // usable Lumidex database, leaving the live database untouched.
    static QFuture<void> replaceDatabaseByBytes(const QByteArray& bytes, MyDatabase& db);

    // Synchronous: true when the file is empty or cannot be read.
    static bool testBackupToSelf(const QString& path);
    // Synchronous file work; call it off the UI thread. True only for a
    // Lumidex database that passes SQLite's quick check. The file itself is
    // never modified.
    static bool testValidDatabaseFile(const QString& path);

    static QFuture<void> vacuum(MyDatabase& db);
};

}  // namespace lumidex
