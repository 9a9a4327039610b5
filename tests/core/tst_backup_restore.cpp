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
#include <QStandardPaths>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {



void setUserVersion(const QString& path, int version) {
    SqliteConnection c(path);
    c.setUserVersion(version);
}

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
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The picked file of a case; its own folder so that siblings (a journal) can sit beside it.
struct Candidate {
    QString path;
    QStringList expectedTitles; // after a successful import
};

class NoPick : public PlatformFiles {
public:
    std::optional<QString> pickFilePath() override { return std::nullopt; }
};

} // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratchBase;

    // A current backup made by the application itself: two cards, a pinned
    // tag, a setting and a card in the trash.
    static void makeCurrentBackup(const QString& path) {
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
        await(DatabaseService::exportDatabaseTo(path, *source.db));
    }

    Candidate build(const QByteArray& kind, const QString& dir, const QString& livePath) {
        const QString path = dir + QStringLiteral("/lumidex_240305140709.db");
        const QStringList restoredTitles = {QStringLiteral("Restored one"),
                                            QStringLiteral("Restored two")};
        const QStringList legacyTitles = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        if (kind == "empty") {
            writeFile(path, {});
        } else if (kind == "text") {
            writeFile(path, "SQLite format 3? no, a shopping list\n");
        } else if (kind == "foreign") {
            SqliteConnection c(path);
            c.executeScript(QStringLiteral("CREATE TABLE songs (id TEXT, title TEXT);"
                                           "INSERT INTO songs VALUES ('1', 'x');"));
        } else if (kind == "half") {
            makeCurrentBackup(path);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            file.close();
            writeFile(path, bytes.left(bytes.size() / 2));
        } else if (kind == "v1" || kind == "v2") {
            createLegacyDatabase(path, kind == "v1" ? 1 : 2);
            return {path, legacyTitles};
        } else if (kind == "v3") {
            makeCurrentBackup(path);
            return {path, restoredTitles};
        } else if (kind == "v0 with tables") {
            makeCurrentBackup(path);
            setUserVersion(path, 0);
        } else if (kind == "v4") {
            makeCurrentBackup(path);
            setUserVersion(path, 4);
        } else if (kind == "leftover journal") {
            // A journal taken while a card was being deleted, left beside the
            // file after that delete committed: opening the file where it
            // lies could roll parts of it back.
            makeCurrentBackup(path);
            {
                SqliteConnection c(path);
                c.executeScript(QStringLiteral(
                    "BEGIN; DELETE FROM meta_card_rows WHERE title = 'Restored two';"));
                QFile::copy(path + QStringLiteral("-journal"),
                            dir + QStringLiteral("/saved-journal"));
                c.executeScript(QStringLiteral("COMMIT"));
            }
            QFile::rename(dir + QStringLiteral("/saved-journal"),
                          path + QStringLiteral("-journal"));
            return {path, {QStringLiteral("Restored one")}};
        } else if (kind == "live file") {
            return {livePath, {}};
        } else if (kind == "missing") {
            return {dir + QStringLiteral("/nothing-here.db"), {}};
        } else if (kind == "folder") {
            QDir(dir).mkdir(QStringLiteral("a-folder.db"));
            return {dir + QStringLiteral("/a-folder.db"), {}};
        }
        return {path, {}};
    }

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
        QStandardPaths::setTestModeEnabled(true);
        ScratchDir::setBaseDirectoryForTesting(m_scratchBase.path());
    }

    void importCandidates_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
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
        QObject receiver;
        WatchSubscription trashWatch = trash.watchListDeletedMetaCard(
            &receiver, [&](QList<MetaCard> cards) { shownTrash = cards; });
        QVERIFY(QTest::qWaitFor([&] { return shownTrash.size() == 1; }, 5000));

        QTemporaryDir dir;
        const Candidate candidate = build(kind, dir.path(), live.t.path());
        const QStringList siblings = QDir(dir.path()).entryList(QDir::Files);
        QHash<QString, QByteArray> pickedBefore;
        for (const QString& name : siblings)
            pickedBefore.insert(name, fileHash(dir.filePath(name)));
        await(live.db().barrier());
        const QByteArray liveBefore = fileHash(live.t.path());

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

        const QString kept = DatabaseService::beforeRestorePath(live.t.path());
        if (!preparation.ready()) {
            await(live.db().barrier());
            QCOMPARE(fileHash(live.t.path()), liveBefore);
            QVERIFY(!QFile::exists(kept));
            QCOMPARE(titles(live.t), QStringList{QStringLiteral("Mine")});
        } else {
            QCOMPARE(titles(live.t), candidate.expectedTitles);
            QCOMPARE(live.t.run([](DbSession& s) { return s.connection().userVersion(); }), 3);
            // The database as it was stays beside it, whole.
            {
                TempDatabase keptCopy;
                QFile::copy(kept, keptCopy.path());
                QCOMPARE(titles(keptCopy), QStringList{QStringLiteral("Mine")});
                QCOMPARE(keptCopy.run([](DbSession& s) { return s.listDeletedMetaCards().size(); }),
                         1);
            }
            QCOMPARE(QFile::permissions(kept) & (QFile::ReadOther | QFile::ReadGroup),
                     QFile::Permissions());

            // Pins and settings are the restored ones, and the next pin
            // builds on them rather than on the list from before.
            const bool fromApplication = kind == "v3" || kind == "leftover journal";
            const QStringList restoredPins =
                fromApplication ? QStringList{QStringLiteral("tag-restored")} : QStringList{};
            QCOMPARE(await(pinnedTags(config)), restoredPins);
            await(pinTag(config, QStringLiteral("tag-new")));
            QCOMPARE(await(pinnedTags(config)),
                     QStringList{QStringLiteral("tag-new")} + restoredPins);
            QCOMPARE(await(config.get(QStringLiteral("some_setting"))),
                     fromApplication ? QStringLiteral("restored") : QString());

            // The trash list on screen follows.
            const QString expectedTrash = fromApplication ? QStringLiteral("Old note") : QString();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return expectedTrash.isEmpty()
                               ? shownTrash.isEmpty()
                               : shownTrash.size() == 1 && shownTrash[0].title() == expectedTrash;
                },
                5000));
        }
    }

    void cancelledPickChangesNothing() {
        TempDatabase live;
        live.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(
                cardCompanion(QStringLiteral("mine"), QStringLiteral("Mine")));
        });
        await(live.db->barrier());
        const QByteArray before = fileHash(live.path());
        NoPick files;
        QVERIFY(!await(DatabaseService::importDatabase(*live.db, files)));
        await(live.db->barrier());
        QCOMPARE(fileHash(live.path()), before);
    }

    // The restore without a confirmation (files shared to the application).
    void sharedFilesKeepTheirContract() {
        TempDatabase live;
        live.run([](DbSession& s) { return s.listMetaCards().size(); });
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.db"));
        writeFile(empty, {});
        QVERIFY_THROWS_EXCEPTION(
            BackupToSelfException,
            await(DatabaseService::replaceDatabase(empty, *live.db, PlatformFiles::headless())));
        QVERIFY(!await(
            DatabaseService::replaceDatabase(live.path(), *live.db, PlatformFiles::headless())));
        const QString v0 = dir.filePath(QStringLiteral("v0.db"));
        makeCurrentBackup(v0);
        setUserVersion(v0, 0);
        QVERIFY(!await(DatabaseService::replaceDatabase(v0, *live.db, PlatformFiles::headless())));
        const QString good = dir.filePath(QStringLiteral("good.db"));
        makeCurrentBackup(good);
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
        writeFile(target, "an older export");
        await(DatabaseService::exportDatabaseTo(target, *live.db));
        QVERIFY(DatabaseService::testValidDatabaseFile(target));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});

        const QString nowhere = dir.filePath(QStringLiteral("missing-folder/backup.db"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::exportDatabaseTo(nowhere, *live.db)));
        // A target that cannot be replaced (a folder) keeps what was there.
        const QString folder = dir.filePath(QStringLiteral("taken.db"));
        QDir(dir.path()).mkdir(QStringLiteral("taken.db"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(DatabaseService::exportDatabaseTo(folder, *live.db)));
        QVERIFY(QFileInfo(folder).isDir());
        // Exporting onto the database in use would unlink it from under the connection.
        await(live.db->barrier());
        const QByteArray liveBefore = fileHash(live.path());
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
            const ScratchFile copy = await(
                DatabaseService::copyDatabaseToTempDir(QStringLiteral("upload.db"), *live.db));
            QVERIFY(copy.path().startsWith(m_scratchBase.path()));
            QCOMPARE(QFileInfo(copy.path()).fileName(), QStringLiteral("upload.db"));
            QCOMPARE(QFile::permissions(copy.path()) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(QFile::permissions(QFileInfo(copy.path()).absolutePath()) &
                         ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(DatabaseService::testValidDatabaseFile(copy.path()));
        }
        QVERIFY(await(DatabaseService::readDatabaseBytes(*live.db)).startsWith("SQLite format 3"));
    }

    // Every case above ran its work to the end: nothing may stay behind.
    void cleanup() {
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(m_scratchBase.path()), QStringList(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
