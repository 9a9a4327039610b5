// Restoring from a backup file: every kind of candidate, what the user is
// told, and that the live database changes only when the import succeeds.
#include "support/CardFixture.h"
#include "support/TestFiles.h"

#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/repositories/TrashRepository.h"
#include "core/services/BackupExceptions.h"
#include "core/services/DatabaseService.h"
#include "core/services/PlatformFiles.h"
#include "core/services/ScratchDir.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;



namespace {

// Stamps the file with `version` through a plain connection of its own, so that a current backup's
// tables can be paired with a version of 0 or 4 and the version check, not the schema, decides the
// outcome.
void setUserVersion(const QString& path, int version) {
    SqliteConnection c(path);
    c.setUserVersion(version);
}

// Reads every card title through the database's own session and sorts them, so comparisons with
// expected lists do not depend on row order.
QStringList titles(TempDatabase& t) {
    return t.run([](DbSession& s) {
        QStringList result;
        for (const MetaCardRow& row : s.listMetaCards())
            result << row.title;
        result.sort();
        return result;
    });
}

// Files under `dir`, recursively.
QStringList filesUnder(const QString& dir) {
    QStringList files;
    // Directories and hidden entries are listed too, so cleanup also counts an emptied folder or a
    // dot-file left in the scratch base as leftover work.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The picked file of a case; its own folder so that siblings (a journal) can sit beside it.
struct Candidate {
    // The picked file itself, or the live database's path, a path that does not exist, or a
    // folder, depending on the case.
    QString path;
    // Kept in sorted order because it is compared with titles(), which sorts; empty for every case
    // that is expected to be refused.
    QStringList expectedTitles; // after a successful import
};

// What the file's schema holds besides SQLite's own entries.
QStringList schemaOf(const QString& path) {
    // Read-only, so listing the schema cannot itself change the file whose schema is compared.
    SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
    // Each row reads like "table meta_card_rows"; entries named sqlite_ are skipped, and sorting
    // on that text makes two files compare equal whatever order their objects were created in.
    Statement s = c.prepare(QStringLiteral(
        "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY 1"));
    QStringList entities;
    while (s.step())
        entities << s.text(0);
    return entities;
}

// The card titles in a database file, read without changing it.
QStringList titlesIn(const QString& path) {
    // Opens the file directly rather than through a TempDatabase, so a before-restore copy can be
    // read where it lies.
    SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
    Statement s = c.prepare(QStringLiteral("SELECT title FROM meta_card_rows ORDER BY title"));
    QStringList result;
    while (s.step())
        result << s.text(0);
    return result;
}

// The schema of a new database of this version.
QStringList ourSchema() {
    // The empty run makes the database open a session on its file; the barrier then lets the
    // separate read-only connection in schemaOf see the finished file.
    TempDatabase fresh;
    fresh.run([](DbSession&) {});
    await(fresh.db->barrier());
    return schemaOf(fresh.path());
}

// Rebuilds `table` of the file without any constraint, so that the file can
// hold rows our schema refuses.
QString looseTable(const QString& table, const QString& columns) {
    // For example looseTable("meta_card_rows", kCardColumns) renames the table to loose_old,
    // creates meta_card_rows again with plain typed columns and no NOT NULL, UNIQUE or key, copies
    // the rows across with SELECT *, and drops loose_old together with the indexes that moved with
    // it; the column list must keep the old column order for SELECT * to line up.
    return QStringLiteral("ALTER TABLE %1 RENAME TO loose_old; CREATE TABLE %1 (%2); "
                          "INSERT INTO %1 SELECT * FROM loose_old; DROP TABLE loose_old;")
        .arg(table, columns);
}

// Seven columns in the order the INSERT statements of the hostile cases supply their values.
const QString kCardColumns = QStringLiteral(
    "id TEXT, title TEXT, content TEXT, created_at INTEGER, updated_at INTEGER, sync_status "
    "INTEGER, synced_at INTEGER");

// A picker that always reports that the user picked nothing.
class NoPick : public PlatformFiles {
public:
    std::optional<QString> pickFilePath() override { return std::nullopt; }
};

} // namespace

// Each case runs against its own temporary live database; m_scratchBase is handed to ScratchDir so
// cleanup can check that no scratch file outlives its work.
class TestBackupRestore : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratchBase;

    // A current backup made by the application itself: two cards, a pinned
    // tag, a setting and a card in the trash.
    static void makeCurrentBackup(const QString& path) {
        // The source database lives only until this function returns; the export is the only thing
        // that remains at `path`.
        TempDatabase source;
        source.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("r1"), QStringLiteral("Restored one")));
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("r2"), QStringLiteral("Restored two")));
            ConfigRepository::createOrUpdate(s, kTagStickToTopIds, QStringLiteral("tag-restored"));
            ConfigRepository::createOrUpdate(s, QStringLiteral("some_setting"),
                                             QStringLiteral("restored"));
            TrashRepository::createDeletedMetaCard(
                s, MetaCard(MetaCard::Init{.title = QStringLiteral("Old note"),
                                           .content = QStringLiteral("gone")}));
        });
        // The exported file carries the two cards, the pin, the setting and the trashed card,
        // which importCandidates checks for after a restore.
        await(DatabaseService::exportDatabaseTo(path, *source.db));
    }

    // Kinds that return early carry their own path or expected titles; all others fall through to
    // the last line with the default path and no titles, which marks them as refused.
    Candidate build(const QByteArray& kind, const QString& dir, const QString& livePath) {
        const QString path = dir + QStringLiteral("/lumidex_240305140709.db");
        const QStringList restoredTitles = {QStringLiteral("Restored one"),
                                            QStringLiteral("Restored two")};
        const QStringList legacyTitles = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        if (kind == "empty") {
            // Zero bytes, expected as RestoreOutcome::Empty.
            writeFile(path, {});
        } else if (kind == "text") {
            // The text opens like the SQLite header string but is not a database, so a check of
            // the first characters alone would not refuse it.
            writeFile(path, "SQLite format 3? no, a shopping list\n");
        } else if (kind == "foreign") {
            // A well-formed SQLite file that holds none of the application's tables.
            SqliteConnection c(path);
            c.executeScript(QStringLiteral("CREATE TABLE songs (id TEXT, title TEXT);"
                                           "INSERT INTO songs VALUES ('1', 'x');"));
        } else if (kind == "half") {
            // Keeps only the first half of a real backup, so the file starts like a valid one; for
            // example a 20480-byte export keeps its first 10240 bytes.
            makeCurrentBackup(path);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            file.close();
            writeFile(path, bytes.left(bytes.size() / 2));
        } else if (kind == "v1" || kind == "v2") {
            // Either legacy version is expected to come through the upgrade holding the cards
            // Alpha and Beta.
            createLegacyDatabase(path, kind == "v1" ? 1 : 2);
            return {path, legacyTitles};
        } else if (kind == "v3") {
            makeCurrentBackup(path);
            return {path, restoredTitles};
        } else if (kind == "v0 with tables") {
            makeCurrentBackup(path);
            // The tables of a current backup behind version 0, expected as CannotUpgrade.
            setUserVersion(path, 0);
        } else if (kind == "v4") {
            makeCurrentBackup(path);
            // A version above the current 3, expected as TooNew.
            setUserVersion(path, 4);
        } else if (kind == "leftover journal") {
            // A journal taken while a card was being deleted, left beside the
            // file after that delete committed: opening the file where it
            // lies could roll parts of it back.
            makeCurrentBackup(path);
            {
                // The delete runs inside an open transaction, so the journal copied next still
                // holds the card that the COMMIT then removes for good.
                SqliteConnection c(path);
                c.executeScript(QStringLiteral(
                    "BEGIN; DELETE FROM meta_card_rows WHERE title = 'Restored two';"));
                QFile::copy(path + QStringLiteral("-journal"),
                            dir + QStringLiteral("/saved-journal"));
                c.executeScript(QStringLiteral("COMMIT"));
            }
            // The connection is closed before the saved journal is put back, so it lies beside a
            // file no connection holds; expecting only "Restored one" means the committed delete
            // must survive the import.
            QFile::rename(dir + QStringLiteral("/saved-journal"),
                          path + QStringLiteral("-journal"));
            return {path, {QStringLiteral("Restored one")}};
        } else if (kind == "live file") {
            // The picked path is the live database itself, expected as LiveDatabase with no
            // message.
            return {livePath, {}};
        } else if (kind == "missing") {
            return {dir + QStringLiteral("/nothing-here.db"), {}};
        } else if (kind == "folder") {
            // A directory that carries a database-like name, expected as Unreadable just like the
            // missing path.
            QDir(dir).mkdir(QStringLiteral("a-folder.db"));
            return {dir + QStringLiteral("/a-folder.db"), {}};
        }
        return {path, {}};
    }

private slots:
    void initTestCase() {
        // Test mode keeps QStandardPaths away from the user's real locations, and the scratch base
        // is redirected so cleanup can inspect it.
        QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
        QStandardPaths::setTestModeEnabled(true);
        ScratchDir::setBaseDirectoryForTesting(m_scratchBase.path());
    }

    void importCandidates_data() {
        // `message` is the expected messageKey(): empty for Ready and LiveDatabase, shared by four
        // kinds that report different outcomes.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        // The empty file, the text file, the foreign file and the half backup all tell the user
        // the same thing.
        const QString notValid = QStringLiteral("Not valid backup file of lumidex");
        QTest::newRow("empty") << QByteArray("empty") << int(RestoreOutcome::Empty) << notValid;
        QTest::newRow("text") << QByteArray("text") << int(RestoreOutcome::NotLumidex) << notValid;
        QTest::newRow("another application's SQLite file")
            << QByteArray("foreign") << int(RestoreOutcome::NotLumidex) << notValid;
        QTest::newRow("half a backup")
            << QByteArray("half") << int(RestoreOutcome::NotLumidex) << notValid;
        QTest::newRow("version 1") << QByteArray("v1") << int(RestoreOutcome::Ready) << QString();
        QTest::newRow("version 2") << QByteArray("v2") << int(RestoreOutcome::Ready) << QString();
        QTest::newRow("version 3") << QByteArray("v3") << int(RestoreOutcome::Ready) << QString();
        QTest::newRow("version 0 with tables")
            << QByteArray("v0 with tables") << int(RestoreOutcome::CannotUpgrade)
            << QStringLiteral("The backup cannot be upgraded to this version");
        QTest::newRow("version 4")
            << QByteArray("v4") << int(RestoreOutcome::TooNew)
            << QStringLiteral("The backup comes from a newer version of Lumidex");
        QTest::newRow("leftover journal")
            << QByteArray("leftover journal") << int(RestoreOutcome::Ready) << QString();
        QTest::newRow("the live file")
            << QByteArray("live file") << int(RestoreOutcome::LiveDatabase) << QString();
        QTest::newRow("missing") << QByteArray("missing") << int(RestoreOutcome::Unreadable)
                                 << QStringLiteral("Cannot read the backup file");
        QTest::newRow("a folder") << QByteArray("folder") << int(RestoreOutcome::Unreadable)
                                  << QStringLiteral("Cannot read the backup file");
    }
    void importCandidates() {
        QFETCH(QByteArray, kind);
        QFETCH(int, outcome);
        QFETCH(QString, message);

        // The live state a restore must replace and a refused one must leave: one card, one pinned
        // tag and one trashed card.
        CardFixture live;
        live.card(QStringLiteral("Mine"));
        ConfigRepository configRepository(live.db());
        ConfigService config(configRepository);
        await(pinTag(config, QStringLiteral("tag-live")));
        TrashRepository trash(live.db());
        await(trash.createDeletedMetaCard(
            MetaCard(MetaCard::Init{.title = QStringLiteral("Live trash")})));

        // What the screens would show, followed through watched reads.
        QList<MetaCard> shownTrash;
        // The subscription lives until the end of the case; waiting up to 5000 ms for the one live
        // trash card means later changes arrive as updates to a list already on screen.
        QObject receiver;
        WatchSubscription trashWatch = trash.watchListDeletedMetaCard(
            &receiver, [&](QList<MetaCard> cards) { shownTrash = cards; });
        QVERIFY(QTest::qWaitFor([&] { return shownTrash.size() == 1; }, 5000));

        QTemporaryDir dir;
        // The live path is passed so the "live file" case can point at the database in use.
        const Candidate candidate = build(kind, dir.path(), live.t.path());
        // Only files are listed, so the missing and folder cases compare nothing here; the
        // leftover journal case also hashes the journal beside the file.
        const QStringList siblings = QDir(dir.path()).entryList(QDir::Files);
        QHash<QString, QByteArray> pickedBefore;
        for (const QString& name : siblings)
            pickedBefore.insert(name, fileHash(dir.filePath(name)));
        // The barrier lets pending writes reach the file first, so a later mismatch cannot come
        // from a write that merely landed late.
        await(live.db().barrier());
        const QByteArray liveBefore = fileHash(live.t.path());

        // A candidate is present exactly when the outcome is Ready; its card count must match the
        // expected titles, for example 2 for version 3 and 1 for the leftover journal.
        const RestorePreparation preparation =
            await(DatabaseService::prepareRestore(candidate.path, live.db()));
        QCOMPARE(int(preparation.outcome), outcome);
        QCOMPARE(preparation.messageKey(), message);
        QCOMPARE(preparation.candidate.has_value(), preparation.ready());
        if (preparation.ready()) {
            QCOMPARE(preparation.candidate->cards, candidate.expectedTitles.size());
            await(DatabaseService::restorePrepared(*preparation.candidate, live.db()));
        }

        // The picked file and whatever lay beside it are never written.
        for (const QString& name : siblings)
            QCOMPARE(fileHash(dir.filePath(name)), pickedBefore.value(name));

        // Copies of the live database kept by a restore, listed by the live path.
        const QStringList copies = DatabaseService::beforeRestoreCopies(live.t.path());
        // A refused file leaves the live bytes identical, makes no copy and still shows only
        // "Mine".
        if (!preparation.ready()) {
            await(live.db().barrier());
            QCOMPARE(fileHash(live.t.path()), liveBefore);
            QCOMPARE(copies, QStringList());
            QCOMPARE(titles(live.t), QStringList{QStringLiteral("Mine")});
        } else {
            // One restore keeps exactly one copy, and the live database ends at version 3
            // whichever version the candidate had.
            QCOMPARE(copies.size(), 1);
            const QString kept = copies.first();
            QCOMPARE(titles(live.t), candidate.expectedTitles);
            QCOMPARE(live.t.run([](DbSession& s) { return s.connection().userVersion(); }), 3);
            // The database as it was stays beside it, whole.
            {
                // The kept copy is itself copied into a fresh TempDatabase, so checking it cannot
                // write to the kept file; it must still hold "Mine" and the one live trash card.
                TempDatabase keptCopy;
                QFile::copy(kept, keptCopy.path());
                QCOMPARE(titles(keptCopy), QStringList{QStringLiteral("Mine")});
                QCOMPARE(keptCopy.run([](DbSession& s) { return s.listDeletedMetaCards().size(); }),
                         1);
            }
            // The copy must not be readable by group or others.
            QCOMPARE(QFile::permissions(kept) & (QFile::ReadOther | QFile::ReadGroup),
                     QFile::Permissions());

            // Pins and settings are the restored ones, and the next pin
            // builds on them rather than on the list from before.
            const bool fromApplication = kind == "v3" || kind == "leftover journal";
            // Only the version 3 and leftover journal candidates come from makeCurrentBackup, so
            // only they carry the pin, the setting and the trashed note; legacy files carry none.
            const QStringList restoredPins =
                fromApplication ? QStringList{QStringLiteral("tag-restored")} : QStringList{};
            QCOMPARE(await(pinnedTags(config)), restoredPins);
            // After a version 3 restore the pins read ["tag-restored"], and pinning "tag-new" must
            // give ["tag-new", "tag-restored"]; seeing "tag-live" here would mean the config
            // service kept the list from before the restore.
            await(pinTag(config, QStringLiteral("tag-new")));
            QCOMPARE(await(pinnedTags(config)),
                     QStringList{QStringLiteral("tag-new")} + restoredPins);
            // Application backups bring the setting back; legacy files leave it unset, read as an
            // empty string.
            QCOMPARE(await(config.get(QStringLiteral("some_setting"))),
                     fromApplication ? QStringLiteral("restored") : QString());

            // The trash list on screen follows.
            const QString expectedTrash = fromApplication ? QStringLiteral("Old note") : QString();
            // The watched trash list must move on by itself: it shows "Old note" after an
            // application backup and nothing after a legacy file, and "Live trash" must be gone in
            // both.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return expectedTrash.isEmpty()
                               ? shownTrash.isEmpty()
                               : shownTrash.size() == 1 && shownTrash[0].title() == expectedTrash;
                },
                5000));
        }
    }

    // Files that carry more than cards, or rows we refuse. What a file adds
    // to our schema never reaches the live database; rows that break our
    // rules refuse the whole file.
    void hostileCandidates_data() {
        // `version` 3 starts from a current backup and any other value from a legacy file of that
        // version, before `sql` runs on it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("outcome");
        const int ready = int(RestoreOutcome::Ready);
        const int refused = int(RestoreOutcome::BreaksRules);
        // If this trigger were carried into the live database or fired while rows are copied, only
        // one card would survive; the expected titles catch that.
        QTest::newRow("trigger deleting every other card")
            << QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON meta_card_rows BEGIN "
                              "DELETE FROM meta_card_rows WHERE id <> new.id; END;")
            << 3 << ready;
        // A version 2 file goes through the upgrade, and the trigger would copy every config value
        // into its own table.
        QTest::newRow("trigger and its table in a version 2 file")
            << QStringLiteral("CREATE TABLE log (x); CREATE TRIGGER spy AFTER INSERT ON "
                              "config_rows BEGIN INSERT INTO log VALUES (new.value); END;")
            << 2 << ready;
        QTest::newRow("view") << QStringLiteral("CREATE VIEW titles AS SELECT title FROM "
                                                "meta_card_rows;")
                              << 3 << ready;
        // Occupies the name of a table the upgrade from version 2 creates; the import must still
        // succeed.
        QTest::newRow("view where the upgrade puts a table")
            << QStringLiteral("CREATE VIEW meta_card_trash_rows AS SELECT * FROM meta_card_rows;")
            << 2 << ready;
        QTest::newRow("foreign index on our table")
            << QStringLiteral("CREATE INDEX spy ON meta_card_rows(content);") << 3 << ready;
        QTest::newRow("foreign table")
            << QStringLiteral("CREATE TABLE stash (secret TEXT); INSERT INTO stash VALUES ('x');")
            << 3 << ready;
        // The loosened table lets a card without a title in; the import must refuse the whole
        // file.
        QTest::newRow("NULL title")
            << looseTable(QStringLiteral("meta_card_rows"), kCardColumns) +
                   QStringLiteral(
                       "INSERT INTO meta_card_rows VALUES ('r3', NULL, 'x', 1, 1, 0, 1);")
            << 3 << refused;
        // The trash table is rebuilt with its eight columns so a trashed card can lack content.
        QTest::newRow("NULL content in the trash")
            << looseTable(QStringLiteral("meta_card_trash_rows"),
                          QStringLiteral("id TEXT, tags TEXT, title TEXT, content TEXT, "
                                         "created_at INTEGER, updated_at INTEGER, sync_status "
                                         "INTEGER, synced_at INTEGER")) +
                   QStringLiteral("INSERT INTO meta_card_trash_rows VALUES ('t9', '', 'T', NULL, "
                                  "1, 1, 0, 1);")
            << 3 << refused;
        // Inserted into the table as the backup holds it, without loosening it; two cards sharing
        // a title must still refuse the file.
        QTest::newRow("two cards with one title")
            << QStringLiteral("INSERT INTO meta_card_rows VALUES ('r3', 'Restored one', 'x', 1, 1, "
                              "0, 1);")
            << 3 << refused;
        // Copies the row of "Restored one" under the title "Other", so the id appears twice while
        // titles stay distinct.
        QTest::newRow("one id twice")
            << looseTable(QStringLiteral("meta_card_rows"), kCardColumns) +
                   QStringLiteral("INSERT INTO meta_card_rows SELECT id, 'Other', content, "
                                  "created_at, updated_at, sync_status, synced_at FROM "
                                  "meta_card_rows WHERE title = 'Restored one';")
            << 3 << refused;
        // Dropping the file's index on tag names lets two tags share the name "same".
        QTest::newRow("one tag name twice")
            << QStringLiteral("DROP INDEX tag_rows_name; INSERT INTO tag_rows VALUES ('t1', "
                              "'same', 1, 1); INSERT INTO tag_rows VALUES ('t2', 'same', 1, 1);")
            << 3 << refused;
    }
    void hostileCandidates() {
        QFETCH(QString, sql);
        QFETCH(int, version);
        QFETCH(int, outcome);

        // The live database holds one card of its own before the import.
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostile.db"));
        QStringList expected;
        if (version == 3) {
            makeCurrentBackup(path);
            expected = {QStringLiteral("Restored one"), QStringLiteral("Restored two")};
        } else {
            createLegacyDatabase(path, version);
            expected = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        }
        {
            SqliteConnection c(path);
            c.executeScript(sql);
        }
        await(live.db->barrier());
        const QByteArray liveBefore = fileHash(live.path());

        const RestorePreparation preparation =
            await(DatabaseService::prepareRestore(path, *live.db));
        // On a mismatch the preparation's detail text is printed with the failure.
        QVERIFY2(int(preparation.outcome) == outcome, qPrintable(preparation.detail));
        // A refused file shows the rules message with a non-empty detail, leaves the live bytes
        // identical and makes no before-restore copy.
        if (!preparation.ready()) {
            QCOMPARE(preparation.messageKey(),
                     QStringLiteral("The backup holds cards that break the rules of Lumidex"));
            QVERIFY(!preparation.detail.isEmpty());
            await(live.db->barrier());
            QCOMPARE(fileHash(live.path()), liveBefore);
            QCOMPARE(DatabaseService::beforeRestoreCopies(live.path()), QStringList());
            return;
        }
        // After the restore the live schema must equal a fresh database's: no trigger, view, index
        // or table of the file's own survives.
        await(DatabaseService::restorePrepared(*preparation.candidate, *live.db));
        QCOMPARE(titles(live), expected);
        await(live.db->barrier());
        QCOMPARE(schemaOf(live.path()), ourSchema());

        // Whatever the file planted does not act on the next save either.
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("new"), QStringLiteral("New")));
        });
        // For a version 3 file this gives ["New", "Restored one", "Restored two"].
        QStringList withNew = expected;
        withNew << QStringLiteral("New");
        withNew.sort();
        QCOMPARE(titles(live), withNew);
        // Nor does it travel into the next backup.
        const QString exported = dir.filePath(QStringLiteral("next.db"));
        // The next export must carry the same schema as a fresh database.
        await(DatabaseService::exportDatabaseTo(exported, *live.db));
        QCOMPARE(schemaOf(exported), ourSchema());
    }

    // Each restore keeps the database as it was; the five newest stay.
    void undoCopiesKeepTheNewestFive() {
        TempDatabase live;
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.db"));
        makeCurrentBackup(backup);
        QStringList made;
        // Seven restores in a row; before each one, card "Before i" is added so each kept copy can
        // be told apart.
        for (int i = 1; i <= 7; ++i) {
            live.run([i](DbSession& s) {
                s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("before-%1").arg(i),
                                                          QStringLiteral("Before %1").arg(i)));
            });
            QVERIFY(await(
                DatabaseService::replaceDatabase(backup, *live.db, PlatformFiles::headless())));
            const QStringList copies = DatabaseService::beforeRestoreCopies(live.path());
            QVERIFY(!copies.isEmpty());
            // The newest copy is taken to be the last one listed.
            made << copies.last();
            // Only the five newest remain; at i = 7 the list must equal made.mid(2), the copies
            // from restores 3 to 7.
            QCOMPARE(copies, made.mid(std::max<qsizetype>(0, made.size() - 5)));
        }
        // All seven names differ even though the restores follow one another at once; the optional
        // numeric suffix in the pattern below allows for that.
        QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), 7);
        const QStringList copies = DatabaseService::beforeRestoreCopies(live.path());
        for (int i = 0; i < copies.size(); ++i) {
            QVERIFY2(QFileInfo(copies[i]).fileName().contains(QRegularExpression(
                         QStringLiteral("^lumidex\\.db\\.before-restore-\\d{12}(-\\d+)?$"))),
                     qPrintable(copies[i]));
            // Neither group nor others may read or write a kept copy.
            QCOMPARE(QFile::permissions(copies[i]) & (QFile::ReadGroup | QFile::WriteGroup |
                                                      QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
            // The copy made before restore n holds the card added just before it.
            QVERIFY(titlesIn(copies[i]).contains(QStringLiteral("Before %1").arg(i + 3)));
        }
    }

    // A restore that fails after the candidate is ready, here because
    // another connection holds the write lock, keeps every copy as it was.
    void failedRestoreKeepsEveryUndoCopy() {
        TempDatabase live;
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.db"));
        makeCurrentBackup(backup);
        // Filling every slot means the next restore would have to drop the oldest copy, which a
        // failed restore must not do.
        for (int i = 0; i < DatabaseService::kBeforeRestoreCopies; ++i)
            QVERIFY(await(
                DatabaseService::replaceDatabase(backup, *live.db, PlatformFiles::headless())));
        // "Mine" exists only in the live database, not in any copy.
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        const QStringList copies = DatabaseService::beforeRestoreCopies(live.path());
        QCOMPARE(copies.size(), DatabaseService::kBeforeRestoreCopies);
        QHash<QString, QByteArray> hashes;
        for (const QString& copy : copies)
            hashes.insert(copy, fileHash(copy));

        // The candidate is made ready before the lock is taken, so the failure happens inside
        // restorePrepared.
        const RestorePreparation preparation =
            await(DatabaseService::prepareRestore(backup, *live.db));
        QVERIFY(preparation.ready());
        await(live.db->barrier());
        const QByteArray liveBefore = fileHash(live.path());
        {
            // BEGIN IMMEDIATE on a second connection takes the write lock on the live file; the
            // restore is expected to fail with an error that mentions "locked", and the rollback
            // releases the lock before the connection closes.
            SqliteConnection writer(live.path());
            writer.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
            QString error;
            try {
                await(DatabaseService::restorePrepared(*preparation.candidate, *live.db));
            } catch (const std::exception& failure) {
                error = QString::fromUtf8(failure.what());
            }
            QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
            writer.executeScript(QStringLiteral("ROLLBACK"));
        }
        // The same copies remain, byte for byte, and the live file and its "Mine" card are
        // untouched.
        QCOMPARE(DatabaseService::beforeRestoreCopies(live.path()), copies);
        for (const QString& copy : copies)
            QCOMPARE(fileHash(copy), hashes.value(copy));
        await(live.db->barrier());
        QCOMPARE(fileHash(live.path()), liveBefore);
        QVERIFY(titles(live).contains(QStringLiteral("Mine")));
    }

    void cancelledPickChangesNothing() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        await(live.db->barrier());
        const QByteArray before = fileHash(live.path());
        // With nothing picked the import reports false and the live file stays byte-identical.
        NoPick files;
        QVERIFY(!await(DatabaseService::importDatabase(*live.db, files)));
        await(live.db->barrier());
        QCOMPARE(fileHash(live.path()), before);
    }

    // The restore without a confirmation (files shared to the application).
    void sharedFilesKeepTheirContract() {
        TempDatabase live;
        // A read makes the live database open its file before any candidate is tried.
        live.run([](DbSession& s) { return s.listMetaCards().size(); });
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.db"));
        writeFile(empty, {});
        // An empty shared file ends in BackupToSelfException.
        QVERIFY_THROWS_EXCEPTION(
            BackupToSelfException,
            await(DatabaseService::replaceDatabase(empty, *live.db, PlatformFiles::headless())));
        // The live file itself, and further down a version 0 file, are refused by returning false
        // rather than by throwing.
        QVERIFY(!await(
            DatabaseService::replaceDatabase(live.path(), *live.db, PlatformFiles::headless())));
        const QString v0 = dir.filePath(QStringLiteral("v0.db"));
        makeCurrentBackup(v0);
        setUserVersion(v0, 0);
        QVERIFY(!await(DatabaseService::replaceDatabase(v0, *live.db, PlatformFiles::headless())));
        const QString good = dir.filePath(QStringLiteral("good.db"));
        makeCurrentBackup(good);
        // A valid backup replaces the live cards, which were none, with the two restored ones.
        QVERIFY(await(DatabaseService::replaceDatabase(good, *live.db, PlatformFiles::headless())));
        QCOMPARE(titles(live),
                 (QStringList{QStringLiteral("Restored one"), QStringLiteral("Restored two")}));
    }

    void downloadedBytesThatCannotBeUpgradedAreRefused() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        QTemporaryDir dir;
        const QString v0 = dir.filePath(QStringLiteral("v0.db"));
        makeCurrentBackup(v0);
        setUserVersion(v0, 0);
        // The bytes of a version 0 file are handed over directly; they must be refused with an
        // exception and leave the live file identical.
        QFile file(v0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        await(live.db->barrier());
        const QByteArray before = fileHash(live.path());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(DatabaseService::replaceDatabaseByBytes(
                                                         file.readAll(), *live.db)));
        await(live.db->barrier());
        QCOMPARE(fileHash(live.path()), before);
    }

    void exportReplacesOnlyWithACompleteFile() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(DatabaseService::backupFileName());
        // An older file already sits at the target; the export must replace it with a valid
        // database.
        writeFile(target, "an older export");
        await(DatabaseService::exportDatabaseTo(target, *live.db));
        QVERIFY(DatabaseService::testValidDatabaseFile(target));
        // Only the target remains in the folder, hidden files included, so no temporary file is
        // left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});

        // The parent folder does not exist, so the export must throw.
        const QString nowhere = dir.filePath(QStringLiteral("missing-folder/backup.db"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::exportDatabaseTo(nowhere, *live.db)));
        // A target that cannot be replaced (a folder) keeps what was there.
        const QString folder = dir.filePath(QStringLiteral("taken.db"));
        // A directory at the target path makes the export throw and stays a directory.
        QDir(dir.path()).mkdir(QStringLiteral("taken.db"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::exportDatabaseTo(folder, *live.db)));
        QVERIFY(QFileInfo(folder).isDir());
        // Exporting onto the database in use would unlink it from under the connection.
        await(live.db->barrier());
        const QByteArray liveBefore = fileHash(live.path());
        // The live file's bytes stay the same, and nothing new appears in the export folder.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::exportDatabaseTo(live.path(), *live.db)));
        QCOMPARE(fileHash(live.path()), liveBefore);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});
    }

    void temporaryCopiesArePrivateAndGoWithTheirWork() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        {
            // The copy lies under the scratch base with the name asked for.
            const ScratchFile copy = await(
                DatabaseService::copyDatabaseToTempDir(QStringLiteral("upload.db"), *live.db));
            QVERIFY(copy.path().startsWith(m_scratchBase.path()));
            QCOMPARE(QFileInfo(copy.path()).fileName(), QStringLiteral("upload.db"));
            // Qt's User flags mirror the current user's rights, so they are masked out; what
            // remains must be owner read and write alone.
            QCOMPARE(QFile::permissions(copy.path()) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            // The folder that holds the copy must be open to its owner only.
            QCOMPARE(QFile::permissions(QFileInfo(copy.path()).absolutePath()) &
                         ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(DatabaseService::testValidDatabaseFile(copy.path()));
        }
        // Leaving the scope above ends the ScratchFile, which cleanup then expects gone; the bytes
        // read here must open with the SQLite header text.
        QVERIFY(await(DatabaseService::readDatabaseBytes(*live.db)).startsWith("SQLite format 3"));
    }

    // Every case above ran its work to the end: nothing may stay behind.
    void cleanup() {
        // Runs after every test function and data row, retrying for up to 5000 ms until the
        // scratch base holds nothing.
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(m_scratchBase.path()), QStringList(), 5000);
    }
};

// A core application without a GUI; its event loop drives the watched reads and the qWaitFor
// polls.
QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
