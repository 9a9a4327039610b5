/*
 * Checks how the database service handles database files: which files count as valid, how foreign
 * or broken files are refused without being modified, how a backup replaces a live database
 * (including one whose file is damaged), how a damaged file is set aside, and what snapshots
 * contain. Each slot builds its own files in a temporary directory and acts through
 * DatabaseService or the database object. Most slots then check the result twice: in this process,
 * and through the separate command-line tool that runCli starts with its `check` command. A file
 * hash taken before and after shows whether a file was left byte-for-byte unchanged. initTestCase
 * has to run first so that standard paths resolve to test locations.
 */
#include "support/TestDatabase.h"
#include "support/TestFiles.h"

#include "core/db/SqliteConnection.h"
#include "core/services/BackupExceptions.h"
#include "core/services/DatabaseService.h"
#include "core/services/PlatformFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Builds a real SQLite file whose schema is not this program's (one `songs` table holding one
// row), so it passes a header check but must still be refused as a backup.
QString foreignSqliteFile(const QString& path) {
    // The connection is a local object, so it is destroyed before the path is returned and before
    // any caller hashes or opens the file.
    SqliteConnection c(path);
    c.executeScript(QStringLiteral("CREATE TABLE songs (id TEXT, title TEXT); "
                                   "INSERT INTO songs VALUES ('1', 'x');"));
    return path;
}

// Outcome of one command-line run: the exit status plus stdout and stderr decoded as UTF-8, so a
// test can check both the status and the wording.
struct CliResult {
    int exitCode;
    QString out;
    QString err;
};

// Starts the tool built at LUMIDEX_CLI_PATH and waits at most 20 seconds, so a tool that hangs
// cannot stall the whole suite.
CliResult runCli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(LUMIDEX_CLI_PATH), args);
    cli.waitForFinished(20000);
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// Harms the database file at `path` the way a crash, a bad disk or a copy
// that stopped half-way would.
void damageFile(const QString& path, const QByteArray& damage) {
    QFile file(path);
    // ReadWrite is used rather than WriteOnly because QFile's WriteOnly truncates the file, which
    // would wipe more than the chosen damage.
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(path));
    // Any other damage name leaves the file exactly as it was.
    if (damage == "zeroed header") {
        // Writes 100 zero bytes from offset 0, which is the size of the SQLite file header, so the
        // magic string and the page size are gone.
        file.write(QByteArray(100, '\0'));
    } else if (damage == "truncated") {
        // Cuts the file to half its length, like a copy that stopped midway; for example, a 200
        // 000-byte file keeps its first 100 000 bytes.
        file.resize(file.size() / 2);
    } else if (damage == "page overwritten") {
        // Page 3 of 4096 bytes: a b-tree page of the card table or an index.
        file.seek(2 * 4096);
        // The header stays intact, so opening the file still works; this is why the "page
        // overwritten" row expects the damage not to be found at open.
        file.write(QByteArray(4096, '\xab'));
    }
}

// Writes 300 cards whose bodies are 500 characters each, about 150 000 bytes in total and far more
// than three 4096-byte pages, so halving the file or overwriting page 3 destroys stored data. The
// database object is destroyed when the inner block ends, before damageFile runs, so nothing it
// writes later can cover up the damage.
QString makeDamagedDatabase(const QString& path, const QByteArray& damage) {
    {
        MyDatabase db(path);
        await(db.run([](DbSession& s) {
            for (int i = 0; i < 300; ++i)
                s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("c%1").arg(i),
                                                          QStringLiteral("Card %1").arg(i),
                                                          QString(500, QLatin1Char('x'))));
        }));
    }
    damageFile(path, damage);
    return path;
}

// Matches only names of set-aside damaged copies (`lumidex.db.damaged-*`), so tests can count them
// and check their suffix.
QStringList damagedCopies(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("lumidex.db.damaged-*")}, QDir::Files);
}

// A PlatformFiles whose permission check always answers no; it lets a test show that a restore
// asks first and stops when refused.
class DenyingFiles : public PlatformFiles {
public:
    bool fileAccessAllowed() override { return false; }
};

}  // namespace

class TestDatabaseService : public QObject {
    Q_OBJECT
private slots:
    // The application name decides the folder that getDatabaseFilePath ends in. QStandardPaths
    // test mode sends every standard path to a test-only location, so user data is never touched.
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
        QStandardPaths::setTestModeEnabled(true);
    }

    void databaseFileLivesInTheDataDirectory() {
        const QString path = DatabaseService::getDatabaseFilePath();
        QVERIFY2(path.endsWith(QStringLiteral("/lumidex/lumidex.db")), qPrintable(path));
        // A second call returns the same path, so the location stays the same throughout a run.
        QCOMPARE(DatabaseService::getDatabaseFilePath(), path);
        // Backup names have exactly twelve digits between `lumidex_` and `.db`, as in
        // `lumidex_240101000000.db` used in the restore test.
        QVERIFY(DatabaseService::backupFileName().contains(
            QRegularExpression(QStringLiteral("^lumidex_\\d{12}\\.db$"))));
    }

    // Four inputs that must all be refused: a text file, a zero-byte file, a valid SQLite file
    // with another schema, and a path where no file exists.
    void refusesFilesThatAreNotLumidexDatabases_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("text file") << QByteArray("text");
        QTest::newRow("empty file") << QByteArray("empty");
        QTest::newRow("foreign sqlite") << QByteArray("foreign");
        QTest::newRow("missing") << QByteArray("missing");
    }
    void refusesFilesThatAreNotLumidexDatabases() {
        QFETCH(QByteArray, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.db"));
        // The "missing" row creates nothing, so whatever fileHash returns for an absent path must
        // still be the same at the end.
        if (kind == "text")
            writeFile(path, "SQLite format 3? no, just some notes\n");
        else if (kind == "empty")
            writeFile(path, QByteArray());
        else if (kind == "foreign")
            foreignSqliteFile(path);
        // Hashed before either check runs, so the last comparison proves that neither the library
        // call nor the tool wrote to the file.
        const QByteArray before = fileHash(path);

        QVERIFY(!DatabaseService::testValidDatabaseFile(path));
        const CliResult cli = runCli({QStringLiteral("check"), path});
        QVERIFY(cli.exitCode != 0);
        QCOMPARE(cli.err.count(QLatin1Char('\n')), 1);  // one clear line
        QCOMPARE(fileHash(path), before);
    }

    // A version 2 file is accepted as it is: checking reports its own version and card count
    // without upgrading it, as the unchanged hash at the end shows.
    void acceptsOlderBackupWithoutChangingIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v2.db"));
        createLegacyDatabase(path, 2);
        const QByteArray before = fileHash(path);
        QVERIFY(DatabaseService::testValidDatabaseFile(path));
        const CliResult cli = runCli({QStringLiteral("check"), path});
        QCOMPARE(cli.exitCode, 0);
        // The tool reports the file's own version 2, not the current version 3 that a restore
        // would upgrade it to.
        QVERIFY(cli.out.contains(QStringLiteral("schema version: 2")));
        QVERIFY(cli.out.contains(QStringLiteral("cards: 2")));
        QVERIFY(cli.out.contains(QStringLiteral("integrity: ok")));
        QCOMPARE(fileHash(path), before);
    }

    // testBackupToSelf reports true for a zero-byte file. replaceDatabase then throws
    // BackupToSelfException instead of restoring, and the single live card is still there
    // afterwards.
    void emptySharedFileIsBackupToSelf() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.db"));
        writeFile(path, QByteArray());
        QVERIFY(DatabaseService::testBackupToSelf(path));
        QVERIFY_THROWS_EXCEPTION(
            BackupToSelfException,
            await(DatabaseService::replaceDatabase(path, *live.db, PlatformFiles::headless())));
        QCOMPARE(live.run([](DbSession& s) { return s.listMetaCards().size(); }), 1);
    }

    // Three ways a restore is refused: replaceDatabase returns false for a text file and for a
    // foreign SQLite file, and replaceDatabaseByBytes throws std::runtime_error for bytes that are
    // not a database. The one live card surviving with its title shows that none of the three
    // changed anything.
    void invalidFilesLeaveTheLiveDatabaseUntouched() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        await(live.db->barrier());
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.db"));
        writeFile(text, "hello");
        const QString foreign = foreignSqliteFile(dir.filePath(QStringLiteral("other.db")));
        QVERIFY(!await(DatabaseService::replaceDatabase(text, *live.db, PlatformFiles::headless())));
        QVERIFY(!await(DatabaseService::replaceDatabase(foreign, *live.db, PlatformFiles::headless())));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::replaceDatabaseByBytes("garbage", *live.db)));
        const auto cards = live.run([](DbSession& s) { return s.listMetaCards(); });
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].title, QStringLiteral("Mine"));
    }

    // The backup is a valid version 2 file, so only the refused permission stops the restore; the
    // live database stays empty.
    void refusedAccessChangesNothing() {
        TempDatabase live;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v2.db"));
        createLegacyDatabase(path, 2);
        DenyingFiles files;
        QVERIFY(!await(DatabaseService::replaceDatabase(path, *live.db, files)));
        QCOMPARE(live.run([](DbSession& s) { return s.listMetaCards().size(); }), 0);
    }

    // The full restore path: the backup's two cards replace the live one, the backup file itself
    // stays unchanged, the live database is upgraded from version 2 to 3, and an existing watch on
    // the card table fires again.
    void restoreReplacesContentUpgradesAndRefreshesWatchers() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        QList<QList<MetaCardRow>> deliveries;
        QObject receiver;
        WatchSubscription watch = live.db->watch(
            Table::MetaCardRows, [](DbSession& s) { return s.listMetaCards(); }, &receiver,
            [&](QList<MetaCardRow> rows) { deliveries.append(rows); });
        // Waits for the watch's first delivery, so the second delivery counted later can only come
        // from the restore.
        QVERIFY(QTest::qWaitFor([&] { return deliveries.size() == 1; }, 5000));

        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("lumidex_240101000000.db"));
        createLegacyDatabase(backup, 2);
        const QByteArray before = fileHash(backup);
        QVERIFY(await(DatabaseService::replaceDatabase(backup, *live.db, PlatformFiles::headless())));
        QCOMPARE(fileHash(backup), before);

        // The restore's delivery carries the backup's two cards, not the single card that was
        // there before.
        QVERIFY(QTest::qWaitFor([&] { return deliveries.size() == 2; }, 5000));
        QCOMPARE(deliveries.last().size(), 2);
        const int version = live.run([](DbSession& s) { return s.connection().userVersion(); });
        QCOMPARE(version, 3);
        // The trash table of version 3 exists after the upgrade.
        QCOMPARE(live.run([](DbSession& s) { return s.listDeletedMetaCards().size(); }), 0);
        await(live.db->barrier());
        // The tool checks the live file on disk, so this confirms that the upgraded result was
        // written there and is sound.
        const CliResult cli = runCli({QStringLiteral("check"), live.path()});
        QCOMPARE(cli.exitCode, 0);
    }

    // Restores from the raw bytes of a version 1 file, as a downloaded backup would arrive. It
    // expects the two cards in the order listMetaCards returns them: Beta before Alpha.
    void restoreFromDownloadedBytes() {
        TempDatabase live;
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("cloud.db"));
        createLegacyDatabase(backup, 1);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        await(DatabaseService::replaceDatabaseByBytes(file.readAll(), *live.db));
        const auto titles = live.run([](DbSession& s) {
            QStringList t;
            for (const auto& row : s.listMetaCards())
                t << row.title;
            return t;
        });
        QCOMPARE(titles, (QStringList{"Beta", "Alpha"}));
    }

    // A live file that cannot be read is never opened as a new empty
    // database; a restore moves it aside and puts the backup in its place.
    void restoreOverADamagedLiveDatabase_data() {
        // foundAtOpen says whether probeDamage notices the damage straight away: a wiped header or
        // a cut file is noticed, one overwritten page inside the file is not.
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("foundAtOpen");
        QTest::newRow("zeroed header") << QByteArray("zeroed header") << true;
        QTest::newRow("truncated") << QByteArray("truncated") << true;
        QTest::newRow("page overwritten") << QByteArray("page overwritten") << false;
    }
    void restoreOverADamagedLiveDatabase() {
        QFETCH(QByteArray, damage);
        QFETCH(bool, foundAtOpen);
        QTemporaryDir dir;
        const QString path =
            makeDamagedDatabase(dir.filePath(QStringLiteral("lumidex.db")), damage);
        const QByteArray damaged = fileHash(path);
        const QString backup = dir.filePath(QStringLiteral("backup.db"));
        createLegacyDatabase(backup, 2);

        MyDatabase live(path);
        // When the damage is noticed at open, reading raises DatabaseDamagedError; the database is
        // never served as a new empty one.
        QCOMPARE(await(live.probeDamage()), foundAtOpen);
        if (foundAtOpen) {
            QVERIFY_THROWS_EXCEPTION(DatabaseDamagedError, await(live.run([](DbSession& s) {
                                         return s.listMetaCards();
                                     })));
        }
        await(live.barrier());
        // Neither probing nor the failed read changed the damaged file.
        QCOMPARE(fileHash(path), damaged);

        QVERIFY(await(DatabaseService::replaceDatabase(backup, live, PlatformFiles::headless())));
        // After a successful restore, the database no longer reports itself as damaged and serves
        // the backup's two cards.
        QVERIFY(!live.isDamaged());
        const auto cards = await(live.run([](DbSession& s) { return s.listMetaCards(); }));
        QCOMPARE(cards.size(), 2);
        const QStringList aside = damagedCopies(dir.path());
        // Exactly one copy is set aside; its name is `lumidex.db.damaged-` followed by twelve
        // digits, and its bytes match the damaged file.
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.first().contains(
                     QRegularExpression(QStringLiteral("^lumidex\\.db\\.damaged-\\d{12}$"))),
                 qPrintable(aside.first()));
        QCOMPARE(fileHash(dir.filePath(aside.first())), damaged);
        // Nothing sound to keep: the damaged file is the copy.
        QCOMPARE(DatabaseService::beforeRestoreCopies(path), QStringList());
        await(live.barrier());
        QCOMPARE(runCli({QStringLiteral("check"), path}).exitCode, 0);
    }

    // The alternative to restoring: setAsideDamaged moves the damaged file to a damaged-copy name
    // and returns its path. Afterwards the database is usable, empty and at version 3.
    void startingEmptyKeepsTheDamagedFileAside() {
        QTemporaryDir dir;
        const QString path =
            makeDamagedDatabase(dir.filePath(QStringLiteral("lumidex.db")), "zeroed header");
        const QByteArray damaged = fileHash(path);
        MyDatabase live(path);
        QVERIFY(await(live.probeDamage()));
        const QString aside = await(live.setAsideDamaged());
        // The returned path is the only damaged copy in the folder, so setting aside made exactly
        // one copy.
        QCOMPARE(damagedCopies(dir.path()), QStringList{QFileInfo(aside).fileName()});
        QCOMPARE(fileHash(aside), damaged);
        QVERIFY(!live.isDamaged());
        QCOMPARE(await(live.run([](DbSession& s) { return s.listMetaCards().size(); })), 0);
        QCOMPARE(await(live.run([](DbSession& s) { return s.connection().userVersion(); })), 3);
    }

    // Fifty cards are written, then the snapshot is opened read-only as a separate file: it must
    // hold all 50 rows and the current version 3.
    void snapshotsAreCompleteDatabases() {
        TempDatabase live;
        live.run([](DbSession& s) {
            for (int i = 0; i < 50; ++i)
                s.createOrUpdateMetaCardRow(
                    cardCompanion(QStringLiteral("c%1").arg(i), QStringLiteral("T%1").arg(i)));
        });
        const ScratchFile copy = await(DatabaseService::copyDatabaseToTempDir(
            QStringLiteral("lumidex_test_snapshot.db"), *live.db));
        QVERIFY(DatabaseService::testValidDatabaseFile(copy.path()));
        {
            SqliteConnection c(copy.path(), SqliteConnection::Mode::ReadOnly);
            Statement s = c.prepare(QStringLiteral("SELECT count(*) FROM meta_card_rows"));
            QVERIFY(s.step());
            QCOMPARE(s.integer(0), 50);
            QCOMPARE(c.userVersion(), 3);
        }
        // The byte export is a whole SQLite file, starting with its magic string.
        const QByteArray bytes = await(DatabaseService::readDatabaseBytes(*live.db));
        QVERIFY(bytes.startsWith("SQLite format 3"));
        // The live connection reports the `delete` journal mode.
        QCOMPARE(live.run([](DbSession& s) {
                     Statement st = s.connection().prepare(QStringLiteral("PRAGMA journal_mode"));
                     st.step();
                     return st.text(0);
                 }),
                 QStringLiteral("delete"));
    }
};

// Runs the slots without a GUI application object. The moc include supplies the Q_OBJECT code for
// a class that is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
