// The cloud backup against a real WebDAV server: Apache httpd with mod_dav,
// started by the test, and a scripted server in front of it for the faults
// a healthy server never shows.
#include "core/db/MyDatabase.h"
#include "core/services/BackupRequests.h"
#include "core/services/DatabaseFileCheck.h"
#include "core/services/ScratchDir.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/Timestamp.h"
#include "core/webdav/BackupNames.h"
#include "core/webdav/SecretStore.h"
#include "core/webdav/SyncExceptions.h"
#include "core/webdav/SyncService.h"
#include "core/webdav/WebdavClient.h"
#include "support/ApacheDav.h"
#include "support/FaultProxy.h"
#include "support/TestDatabase.h"
#include "support/TestFiles.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace lumidex;
using namespace lumidex::test;
using Fault = FaultProxy::Fault;

namespace {

// The password as a QString, used both to configure the service and to search the log and settings
// files for it at the end.
const QString kPassword = QString::fromLatin1(ApacheDav::kPassword);

// Waits up to 30 seconds and turns the outcome into text: the message of a thrown std::exception,
// or an empty string when the future finishes without throwing. Comparing the result with
// QString() therefore asserts success and prints the message on failure. Exceptions not derived
// from std::exception are not caught here and still propagate.
template <class T> QString failureOf(QFuture<T> future) {
    try {
        await(future, 30000);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Counts the card rows through the database's own session. The result is -1 when the query yields
// no row. The restore test uses it to see 4 cards turn back into 3.
qint64 cardCount(MyDatabase& db) {
    return await(db.run([](DbSession& s) {
        Statement count =
            s.connection().prepare(QStringLiteral("SELECT count(*) FROM meta_card_rows"));
        return count.step() ? count.integer(0) : -1;
    }));
}

} // namespace

// State shared by every test function. The Apache server and the proxy live for the whole run. The
// database starts with three cards, and the settings store and secrets are built once. SyncService
// is reached through instance(), so each test calls setup() again to point it at these objects.
// Tests also see the server files left by earlier tests. For example,
// thirtyBackupsKeepTwentyFiveAndForeignFiles expects no own copy yet, so the client tests before
// it must remove what they upload.
class TestWebdavSync : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves the "basic" and "digest" locations. The tests read and write its folders directly on
    // disk to set up and check server state.
    ApacheDav m_apache;
    // Forwards to Apache's port and injects the rules a test sets. Tests that need faults give the
    // service its port instead of Apache's.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<MyDatabase> m_db;
    std::unique_ptr<KeyValueStore> m_store;
    std::shared_ptr<MemorySecretStore> m_secrets;
    // Keys of failureAnnounced signals. Tests clear this list before the step they check.
    QStringList m_toasts;
    int m_keychainNotices = 0;
    // Counts every failureAnnounced and is never reset. cleanupTestCase uses it to know whether
    // the log must contain a failure line.
    int m_failures = 0;
    // Stays -1 when stderr was never redirected, and cleanupTestCase then skips its log and
    // settings checks.
    int m_savedStderr = -1;
    // Fixed starting time that the service reads through setClockForTesting. This makes backup
    // names predictable before each backup runs.
    QDateTime m_clock = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.conf")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("stderr.log")); }
    // The "lumidex" folder inside the basic location's document folder, which is where the
    // service's copies land.
    QString serverFolder() const { return m_apache.folder(QStringLiteral("basic")) + "/lumidex"; }
    QStringList serverFiles() const {
        // Sorted by name, including hidden entries. Because backup names carry a timestamp, name
        // order is also age order, as the thirty-backup test relies on.
        return QDir(serverFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Only the names BackupNames counts as this application's copies, in the same name order.
    // Foreign databases and temporary uploads are left out.
    QStringList ownCopies() const {
        QStringList copies;
        for (const QString& name : serverFiles()) {
            if (BackupNames::isOwnCopy(name))
                copies.append(name);
        }
        return copies;
    }
    // Scratch directories still present under the test's scratch base. An empty list after an
    // operation means no local working copy was left behind.
    QStringList scratchLeft() const {
        return QDir(ScratchDir::baseDirectory())
            .entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::Hidden);
    }
    // Passing the proxy's port routes the service through the fault proxy, and Apache's own port
    // bypasses it. The account is always the fixture user, and the password can be overridden.
    WebdavSyncConfig config(quint16 port, const QString& location = QStringLiteral("basic"),
                            const QString& password = kPassword) const {
        WebdavSyncConfig c;
        c.webdavHost = m_apache.url(location, port).toString();
        c.webdavAccount = QString::fromLatin1(ApacheDav::kUser);
        c.webdavPassword = password;
        return c;
    }
    // The service over this test's database and settings, connected through the proxy.
    void connectThroughProxy() {
        // Called on every connect so the singleton is bound to this fixture's database, store and
        // secrets, whatever an earlier test set up.
        SyncService::setup(*m_db, *m_store, m_secrets);
        SyncService::setSyncEnable(true);
        // Saving the config must succeed through the proxy and leave the status connected. Every
        // service test starts from this state.
        QCOMPARE(failureOf(SyncService::saveConfigAndTest(config(m_proxy->port()))), QString());
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
    }
    // One minute per step gives each backup a distinct timestamp name. For example, 09:00 becomes
    // 09:01, then 09:02.
    void stepClock() { m_clock = m_clock.addSecs(60); }
    void addCard(const QString& title) {
        await(m_db->run([title](DbSession& s) {
            // The id is built from the title, so each distinct title adds its own row. Adding
            // "Delta" makes the fourth card.
            s.createOrUpdateMetaCardRow(cardCompanion(title + "-id-padding-xyz", title, "text"));
        }));
    }

private slots:
    // Runs once before all test functions. Without an apache2 binary every test is skipped, and
    // m_proxy stays null.
    void initTestCase() {
        if (ApacheDav::binary().isEmpty())
            QSKIP("apache2 is not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(m_apache.start(), qPrintable(m_apache.error()));
        // The proxy forwards to Apache's port and listens on a port of its own.
        m_proxy = std::make_unique<FaultProxy>(m_apache.port());
        QVERIFY(m_proxy->listen());
        // Everything this test makes the service log is kept and searched
        // for the password at the end.
        fflush(stderr);
        // Keeps the real stderr so cleanupTestCase can put it back. The fflush before it makes
        // sure earlier buffered output goes to the terminal, not the log.
        m_savedStderr = dup(STDERR_FILENO);
        const int log =
            open(QFile::encodeName(logPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(log >= 0);
        // From here, file descriptor 2 writes to the log. The original log descriptor is closed,
        // leaving the duplicate as the only handle.
        dup2(log, STDERR_FILENO);
        close(log);

        QDir().mkpath(m_dir.filePath("scratch"));
        // Scratch directories go inside the temporary folder, so scratchLeft() sees only this
        // test's leftovers.
        ScratchDir::setBaseDirectoryForTesting(m_dir.filePath("scratch"));
        m_db = std::make_unique<MyDatabase>(m_dir.filePath(QStringLiteral("lumidex.db")));
        // Three cards: the inspections of uploaded copies and the restore test expect exactly this
        // count.
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            addCard(QString::fromLatin1(title));
        m_store = std::make_unique<KeyValueStore>(settingsPath());
        m_secrets = std::make_shared<MemorySecretStore>();
        // The lambda reads m_clock on each call, so stepClock() changes what the service sees.
        SyncService::setClockForTesting([this] { return m_clock; });
        // Each failureAnnounced both records its key for per-test checks and bumps the run-wide
        // failure count.
        connect(&SyncService::instance(), &SyncService::failureAnnounced, this,
                [this](const QString& key) {
                    m_toasts.append(key);
                    ++m_failures;
                });
        connect(&SyncService::instance(), &SyncService::keychainUnavailable, this,
                [this] { ++m_keychainNotices; });
    }

    // A failed check must not leave its faults to the next test.
    void cleanup() {
        // Qt calls this after every test function, and also after a skipped initTestCase, when
        // there is no proxy.
        if (!m_proxy)
            return;
        m_proxy->clear();
        // Listening again means a test stopped between refuse() and its own listen() does not
        // leave later tests without a proxy.
        QVERIFY(m_proxy->listen());
    }

    // Runs the client test against both authentication schemes Apache offers.
    void clientSpeaksWebdavWithBasicAndDigest_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("basic") << "basic";
        QTest::newRow("digest") << "digest";
    }
    void clientSpeaksWebdavWithBasicAndDigest() {
        QFETCH(QString, location);
        // No port is given, so this client talks to Apache directly, without the proxy.
        const QUrl folder = backupFolderUrl(m_apache.url(location).toString());
        WebdavClient client(folder, QString::fromLatin1(ApacheDav::kUser), kPassword);
        QCOMPARE(failureOf(client.ping()), QString());
        QCOMPARE(failureOf(client.mkdir()), QString());
        QCOMPARE(failureOf(client.mkdir()), QString()); // 405: exists, and is a folder
        const QString local = m_dir.filePath(QStringLiteral("upload.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8 bytes repeated 5000 times gives 40000 bytes, the size the listing must report.
        const QByteArray content = QByteArray("payload ").repeated(5000);
        file.write(content);
        file.close();
        // Names that need escaping stay one file in the folder.
        const QString odd = QString::fromUtf8("a b%20#ü?.db");
        // Uploads under a temporary name and then renames, the same two steps a backup takes.
        QCOMPARE(failureOf(client.writeFromFile(local, QStringLiteral("x.db.temp"))), QString());
        QCOMPARE(failureOf(client.rename(QStringLiteral("x.db.temp"), odd)), QString());
        const PropfindListing listing = await(client.readDir());
        QCOMPARE(listing.entries.size(), 1);
        QCOMPARE(listing.entries.first().name, odd);
        QCOMPARE(listing.entries.first().size, content.size());
        QVERIFY(listing.entries.first().mTime.has_value());
        QVERIFY(listing.serverTime.has_value());
        // Checks the server's disk for the literal name. A name escaped twice or not at all would
        // be stored under a different file name.
        QVERIFY(QFile::exists(m_apache.folder(location) + "/lumidex/" + odd));
        const QString back = m_dir.filePath(QStringLiteral("download.bin"));
        // download resolves to the number of bytes written, and the hash comparison confirms they
        // are the same bytes.
        QCOMPARE(await(client.download(odd, back)), content.size());
        QCOMPARE(fileHash(back), fileHash(local));
        QCOMPARE(failureOf(client.remove(odd)), QString());
        QVERIFY(await(client.readDir()).entries.isEmpty());

        // Same user, wrong password. The failure must be a 401 whose message does not echo the
        // password.
        WebdavClient wrong(folder, QString::fromLatin1(ApacheDav::kUser), "not-it");
        try {
            await(wrong.ping());
            QFAIL("a wrong password was accepted");
        } catch (const WebdavError& error) {
            QCOMPARE(error.status(), 401);
            QVERIFY(!QString::fromUtf8(error.what()).contains("not-it"));
        }
    }

    // What comes back instead of the expected answer, one request at a time.
    void clientRefusesWhatIsNotTheAnswer_data() {
        // Each row names one request method, the fault the proxy applies to it, the status used by
        // status faults, and what the client must report.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>(
            "expectedStatus"); // of the WebdavError; -1: a MalformedAnswerException
        // A redirect is reported as a 302 error rather than followed.
        QTest::newRow("redirect") << QByteArray("PROPFIND") << int(Fault::Redirect) << 0 << 302;
        QTest::newRow("mkcol 405 on a plain server")
            << QByteArray("MKCOL") << int(Fault::Status) << 405 << 405;
        // The 207 answer wraps a failed inner response, and the reported status is the inner one,
        // 423.
        QTest::newRow("move 207 with an inner failure")
            << QByteArray("MOVE") << int(Fault::InnerFailure) << 0 << 423;
        QTest::newRow("move 409 twice") << QByteArray("MOVE") << int(Fault::Status) << 409 << 409;
        // Cut and stalled answers carry no HTTP status, so the error's status is expected to be 0.
        QTest::newRow("download cut") << QByteArray("GET") << int(Fault::CutResponse) << 0 << 0;
        QTest::newRow("malformed listing")
            << QByteArray("PROPFIND") << int(Fault::MalformedXml) << 0 << -1;
        QTest::newRow("stall") << QByteArray("PROPFIND") << int(Fault::Stall) << 0 << 0;
    }
    void clientRefusesWhatIsNotTheAnswer() {
        QFETCH(QByteArray, method);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(int, expectedStatus);
        const QUrl folder = backupFolderUrl(m_apache.url("basic", m_proxy->port()).toString());
        WebdavClient client(folder, QString::fromLatin1(ApacheDav::kUser), kPassword);
        // One-second timeouts let the stall row fail fast. The elapsed-time check below bounds
        // every row by 5 seconds.
        client.setTimeouts({1000, 1000});
        QCOMPARE(failureOf(client.mkdir()), QString());
        const QString local = m_dir.filePath(QStringLiteral("small.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000, 'x'));
        file.close();
        // f.db must exist so the MOVE and GET rows act on a real file before their fault.
        QCOMPARE(failureOf(client.writeFromFile(local, "f.db")), QString());
        // The 405 case needs a server that has no folder there.
        if (method == "MKCOL")
            m_proxy->setRules({{"MKCOL", Fault(fault), status}, {"PROPFIND", Fault::Status, 404}});
        else
            m_proxy->setRules({{method, Fault(fault), status}});
        QElapsedTimer timer;
        timer.start();
        try {
            if (method == "PROPFIND")
                await(client.readDir());
            else if (method == "MKCOL")
                await(client.mkdir());
            else if (method == "MOVE")
                await(client.rename("f.db", "g.db"));
            else
                await(client.download("f.db", m_dir.filePath("f.copy")));
            // Reached only if the faulted call returned normally.
            QFAIL("the fault passed as success");
        } catch (const WebdavError& error) {
            QCOMPARE(error.status(), expectedStatus);
        } catch (const MalformedAnswerException&) {
            QCOMPARE(expectedStatus, -1);
        }
        QVERIFY(timer.elapsed() < 5000);
        // Rules are cleared first so the cleanup removals below reach the server unaltered.
        m_proxy->clear();
        QCOMPARE(failureOf(client.remove("f.db")), QString());
        QCOMPARE(failureOf(client.remove("g.db")), QString());
    }

    void thirtyBackupsKeepTwentyFiveAndForeignFiles() {
        connectThroughProxy();
        QVERIFY(ownCopies().isEmpty());
        // Left by others: a foreign database, an old broken upload and one
        // that may still be going on elsewhere.
        const auto place = [this](const QString& name, qint64 ageSeconds) {
            const QString path = serverFolder() + "/" + name;
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's bytes");
            file.close();
            const time_t when = time(nullptr) - ageSeconds;
            utimbuf times{when, when};
            QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
        };
        place("notes.db", 0);
        // The hour-old temporary file disappears and the minute-old one stays, so the service
        // removes stale uploads by age between those two values.
        place("lumidex_230101000000.db.temp", 3600);
        place("lumidex_240101000000.db.temp", 60);
        QStringList made;
        for (int i = 0; i < 30; ++i) {
            stepClock();
            // The expected name is computed from the clock before the backup, which reads the same
            // clock.
            made.append(BackupNames::finalName(timestampString(m_clock), false));
            QVERIFY(await(SyncService::backupDatabaseIfEnable(), 30000));
        }
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
        // Thirty backups were made and twenty-five remain. The five oldest, the first five in name
        // order, are deleted.
        QCOMPARE(ownCopies(), made.mid(5));
        QStringList others = serverFiles();
        for (const QString& name : made)
            others.removeAll(name);
        // The remaining foreign files, in name order: the minute-old temporary upload and the
        // foreign database, both untouched.
        QCOMPARE(others, (QStringList{"lumidex_240101000000.db.temp", "notes.db"}));
        for (const QString& name : ownCopies()) {
            // Each kept copy must open as a database holding the three starting cards.
            const DatabaseFileReport report = inspectDatabaseFile(serverFolder() + "/" + name);
            QVERIFY2(report.usable(), qPrintable(name + ": " + report.error));
            QCOMPARE(report.cards, 3);
        }
        QCOMPARE(m_toasts, QStringList());
        QCOMPARE(scratchLeft(), QStringList());
        // The last backup's time is kept in milliseconds both in memory and under the settings
        // key.
        QCOMPARE(SyncService::latestSyncUnixTimestamp(), m_clock.toMSecsSinceEpoch());
        QCOMPARE(m_store->readInt("sync_latest_timestamp"), m_clock.toMSecsSinceEpoch());
    }

    void savesDuringAnUploadScheduleOneFollowUp() {
        connectThroughProxy();
        stepClock();
        // Slow uploads: a second one started meanwhile would overlap.
        m_proxy->setRules({{"PUT", Fault::Delay, 300}});
        // Resets the proxy's high-water mark of simultaneous uploads, so the check below covers
        // this test only.
        m_proxy->resetConcurrency();
        m_proxy->clearRequests();
        QSignalSpy started(&SyncService::instance(), &SyncService::uploadStarted);
        for (int i = 0; i < 3; ++i)
            BackupRequests::request(QStringLiteral("card saved"));
        // Waits until the first upload starts, then until no upload runs. The follow-up must start
        // and finish within that time.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!SyncService::uploading(), 10000);
        QCOMPARE(started.count(), 2); // the first, then exactly one follow-up
        // The follow-up upload never overlaps the first one.
        QCOMPARE(m_proxy->maxConcurrentUploads(), 1);
        QCOMPARE(std::count_if(m_proxy->requests().cbegin(), m_proxy->requests().cend(),
                               [](const QByteArray& r) { return r.startsWith("PUT "); }),
                 2);
        // Clears the delay before checking the copies on the server.
        m_proxy->clear();
        QCOMPARE(m_toasts, QStringList());
        for (const QString& name : ownCopies())
            QVERIFY2(inspectDatabaseFile(serverFolder() + "/" + name).usable(), qPrintable(name));
        QCOMPARE(scratchLeft(), QStringList());
    }

    void switchedOffUploadsNothing() {
        connectThroughProxy();
        // Switching off moves the status to unset. After that, neither a direct backup nor a save
        // request may send anything.
        SyncService::setSyncEnable(false);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unset);
        m_proxy->clearRequests();
        QCOMPARE(await(SyncService::backupDatabaseIfEnable()), false);
        BackupRequests::request(QStringLiteral("card saved"));
        // qWait runs the event loop, so a backup queued by the request would have had time to
        // reach the proxy.
        QTest::qWait(200);
        QCOMPARE(m_proxy->requests(), QList<QByteArray>());
    }

    void restoreKeepsTheCurrentStateFirst() {
        connectThroughProxy();
        stepClock();
        QVERIFY(await(SyncService::backupDatabaseIfEnable()));
        // Name order is age order, so the last own copy is the backup just made, with three cards.
        const QString threeCards = ownCopies().last();
        addCard(QStringLiteral("Delta"));
        QCOMPARE(cardCount(*m_db), 4);

        // A new run in which the switch was never on: the stored settings serve.
        SyncService::setup(*m_db, *m_store, m_secrets);
        SyncService::setSyncEnable(false);
        // A new minute gives the copy of the current state a name distinct from the chosen backup.
        stepClock();
        const QList<WebdavEntry> files = await(SyncService::listBackupFiles());
        QVERIFY(!files.isEmpty());
        // The listing comes newest first.
        QVERIFY(files.first().name > files.last().name);
        WebdavEntry chosen;
        for (const WebdavEntry& entry : files) {
            if (entry.name == threeCards)
                chosen = entry;
        }
        QCOMPARE(chosen.name, threeCards);
        // The restore first uploads the current four-card state under a kept name, then replaces
        // the database with the chosen copy.
        QVERIFY(await(SyncService::restoreBackupFile(chosen)));
        QCOMPARE(cardCount(*m_db), 3);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
        // finalName with true builds the name of that kept copy, which must hold the pre-restore
        // four cards.
        const QString kept = BackupNames::finalName(timestampString(m_clock), true);
        QVERIFY(serverFiles().contains(kept));
        QCOMPARE(inspectDatabaseFile(serverFolder() + "/" + kept).cards, 4);
        const QList<WebdavEntry> after = await(SyncService::listBackupFiles());
        bool listed = false;
        for (const WebdavEntry& entry : after) {
            if (entry.name == kept) {
                listed = true;
                // The kept copy is the service's own upload, so it is not reported as newer than
                // the last upload.
                QVERIFY(!SyncService::isNewerThanLastUpload(entry));
            }
        }
        QVERIFY(listed);
        QCOMPARE(m_toasts, QStringList());
        QCOMPARE(scratchLeft(), QStringList());
    }

    // Each fault against each operation. Afterwards: the live database is
    // unchanged, no earlier copy is gone, the status is `unconnected`, the
    // user heard of it exactly once, and no local copy is left.
    void faultMatrix_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        // Ten faults times four operations give forty rows.
        const QStringList faults{"refused", "401",   "404", "409 on MOVE", "500",
                                 "507",     "stall", "cut", "html",        "malformed xml"};
        // The operation is copied into a QString from each character literal.
        for (const QString operation : {"connect", "backup", "list", "restore"}) {
            for (const QString& fault : faults) {
                QTest::newRow(qPrintable(operation + " " + fault)) << operation << fault;
            }
        }
    }
    void faultMatrix() {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        // Each row starts connected, with one fresh backup and a listing whose first entry the
        // restore row uses. The database hash is also taken, to prove nothing local changes.
        connectThroughProxy();
        stepClock();
        QVERIFY(await(SyncService::backupDatabaseIfEnable()));
        const QStringList copiesBefore = ownCopies();
        const QList<WebdavEntry> files = await(SyncService::listBackupFiles());
        QVERIFY(!files.isEmpty());
        const QByteArray databaseBefore = fileHash(m_db->path());
        m_toasts.clear();
        // A new minute separates this run's temporary name from the earlier copy's.
        stepClock();

        // Which request of the operation gets the fault.
        const QHash<QString, QByteArray> target{
            {"connect", ""}, {"backup", "PUT"}, {"list", "PROPFIND"}, {"restore", "GET"}};
        QByteArray method = target.value(operation);
        QList<FaultProxy::Rule> rules;
        // Backup and restore both rename an uploaded file, because restore first uploads the
        // current state. So their 409 goes to MOVE. Connect and list keep the empty method.
        if (fault == "409 on MOVE") {
            if (operation == "connect" || operation == "list")
                method = "";
            else
                method = "MOVE";
            rules.append({method, Fault::Status, 409});
        } else if (fault == "cut") {
            // A backup cuts its outgoing body, and the other operations have their incoming answer
            // cut.
            const bool request = operation == "backup";
            rules.append({method, request ? Fault::CutRequest : Fault::CutResponse});
        } else if (fault == "html") {
            // HTML goes to the backup's PROPFIND and to the default method of the other
            // operations.
            rules.append({operation == "backup" ? QByteArray("PROPFIND") : method, Fault::Html});
        } else if (fault == "malformed xml") {
            // For backup and restore, the malformed XML comes as the MOVE answer.
            const QByteArray where =
                operation == "backup" || operation == "restore" ? "MOVE" : method;
            rules.append({where, Fault::MalformedXml});
        } else if (fault == "stall") {
            rules.append({method, Fault::Stall});
        } else if (fault != "refused") {
            // The remaining names are status codes: 401, 404, 500 and 507 become that status on
            // the chosen method. "refused" adds no rule and closes the port instead.
            rules.append({method, Fault::Status, fault.toInt()});
        }
        m_proxy->setRules(rules);
        if (fault == "refused")
            m_proxy->refuse();

        // Connect and list report by throwing, counted here. Backup and restore return false and
        // must report through exactly one failureAnnounced instead.
        int reported = 0;
        bool restored = false;
        if (operation == "connect") {
            try {
                await(SyncService::saveConfigAndTest(config(m_proxy->port())), 30000);
            } catch (const SyncException& error) {
                ++reported;
                // Only 401, refused and stall have a fixed message. Every message is checked for
                // the password.
                const QString expected = fault == "401" ? "Account or password is wrong"
                                         : fault == "refused" || fault == "stall"
                                             ? "Failed to connect to service"
                                             : QString();
                if (!expected.isEmpty())
                    QCOMPARE(error.text(), expected);
                QVERIFY(!error.text().contains(kPassword));
            }
        } else if (operation == "backup") {
            QCOMPARE(await(SyncService::backupDatabaseIfEnable(), 30000), false);
        } else if (operation == "list") {
            try {
                await(SyncService::listBackupFiles(), 30000);
            } catch (const std::exception&) {
                ++reported;
            }
        } else {
            restored = await(SyncService::restoreBackupFile(files.first()), 30000);
        }
        m_proxy->clear();
        // Reopens the port that refuse() closed, before the checks below can end the test early.
        if (fault == "refused")
            QVERIFY(m_proxy->listen());

        QVERIFY(!restored);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unconnected);
        // For example, list with 500 throws once and must announce nothing, giving 1 + 0.
        QCOMPARE(reported + int(m_toasts.size()), 1);
        if (!m_toasts.isEmpty())
            QCOMPARE(m_toasts.first(), QStringLiteral("Cloud backup failed"));
        // An identical hash shows even a failed restore left the live database file unchanged.
        QCOMPARE(fileHash(m_db->path()), databaseBefore);
        for (const QString& name : copiesBefore)
            QVERIFY2(ownCopies().contains(name), qPrintable(name + " was deleted"));
        QCOMPARE(scratchLeft(), QStringList());
        // This run's temporary upload did not stay behind.
        for (const QString& name : serverFiles())
            QVERIFY2(!name.startsWith("lumidex_" + timestampString(m_clock)) ||
                         !name.endsWith(".temp"),
                     qPrintable(name));
    }

    void fullServerLeavesNoTemporaryBehind() {
        connectThroughProxy();
        stepClock();
        // The body arrives, the rename fails: the temporary file is deleted.
        m_proxy->setRules({{"MOVE", Fault::Status, 507}});
        m_proxy->clearRequests();
        QCOMPARE(await(SyncService::backupDatabaseIfEnable(), 30000), false);
        m_proxy->clear();
        // The temporary name is predicted from the clock so the proxy's request log can be
        // searched for its PUT and DELETE.
        const QString temporary = BackupNames::temporaryName(timestampString(m_clock));
        QVERIFY(m_proxy->requests().contains("PUT " + temporary.toUtf8()));
        QVERIFY(m_proxy->requests().contains("DELETE " + temporary.toUtf8()));
        QVERIFY(!serverFiles().contains(temporary));
        stepClock();
        m_toasts.clear();
        // With the rule cleared, the next backup succeeds without a toast, so the 507 did not
        // leave the service stuck.
        QVERIFY(await(SyncService::backupDatabaseIfEnable(), 30000));
        QCOMPARE(m_toasts, QStringList());
    }

    // The copy is on the server: a deletion the server refuses leaves one
    // copy too many, and the next rotation deletes it.
    void refusedDeletionKeepsTheBackupAndIsTriedAgain() {
        connectThroughProxy();
        QDir folder(serverFolder());
        // Empties the folder so only the planted copies and this test's uploads count.
        for (const QString& name : serverFiles())
            QVERIFY(folder.remove(name));
        QStringList old;
        for (int i = 0; i < SyncService::kKeptCopies; ++i) {
            // The index is padded to two digits, giving lumidex_230101000000.db to
            // lumidex_230101000024.db. These sort before every name made from the 2024 clock, so
            // old.first() is the oldest.
            old.append(QStringLiteral("lumidex_2301010000%1.db").arg(i, 2, 10, QLatin1Char('0')));
            QFile file(folder.filePath(old.last()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("an older copy");
        }
        const QByteArray refused = "DELETE " + old.first().toUtf8();
        stepClock();
        m_toasts.clear();
        m_proxy->clearRequests();
        // The trailing 1 limits the 403 to a single DELETE. The second round below sees that same
        // DELETE succeed.
        m_proxy->setRules({{"DELETE", Fault::Status, 403, 1}});
        // The refused deletion neither fails the backup nor changes the status, and it raises no
        // toast.
        QVERIFY(await(SyncService::backupDatabaseIfEnable(), 30000));
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
        QCOMPARE(m_toasts, QStringList());
        QCOMPARE(SyncService::latestSyncUnixTimestamp(), m_clock.toMSecsSinceEpoch());
        QCOMPARE(m_proxy->requests().count(refused), 1);
        QVERIFY(ownCopies().contains(old.first()));
        // The planted copies plus the new one leave one copy more than kKeptCopies.
        QCOMPARE(ownCopies().size(), SyncService::kKeptCopies + 1);

        stepClock();
        m_proxy->clearRequests();
        QVERIFY(await(SyncService::backupDatabaseIfEnable(), 30000));
        // The second round holds one more copy again, so both the refused oldest and the next one
        // go. The earlier refused DELETE is sent once more and succeeds.
        QCOMPARE(m_proxy->requests().count(refused), 1);
        QVERIFY(!ownCopies().contains(old.first()));
        QVERIFY(!ownCopies().contains(old.at(1)));
        QCOMPARE(ownCopies().size(), SyncService::kKeptCopies);
        QCOMPARE(m_toasts, QStringList());
    }

    // The folder deleted on the server while the application runs: the
    // upload's 409 creates it once and sends the copy once more.
    void uploadIntoAVanishedFolder_data() {
        QTest::addColumn<bool>("conflictStays");
        QTest::newRow("folder deleted") << false;
        QTest::newRow("conflict stays") << true;
    }
    void uploadIntoAVanishedFolder() {
        QFETCH(bool, conflictStays);
        connectThroughProxy();
        // Removes the folder on Apache's disk behind the service's back, so the first PUT meets a
        // missing parent.
        QVERIFY(QDir(serverFolder()).removeRecursively());
        stepClock();
        const QString name = BackupNames::finalName(timestampString(m_clock), false);
        const QByteArray put =
            "PUT " + BackupNames::temporaryName(timestampString(m_clock)).toUtf8();
        m_toasts.clear();
        m_proxy->clearRequests();
        if (conflictStays)
            m_proxy->setRules({{"PUT", Fault::Status, 409}});
        const bool done = await(SyncService::backupDatabaseIfEnable(), 30000);
        QList<QByteArray> methods;
        // Keeps only the method word of each logged request, in the same order, so indexes match
        // the full request list.
        for (const QByteArray& request : m_proxy->requests())
            methods.append(request.split(' ').first());
        QCOMPARE(m_proxy->requests().count(put), 2);
        QCOMPARE(methods.count("MKCOL"), 1);
        // The folder is created once, and only after the first PUT came back with a conflict.
        QVERIFY(methods.indexOf("MKCOL") > m_proxy->requests().indexOf(put));
        QVERIFY(QFileInfo(serverFolder()).isDir());
        if (conflictStays) {
            QVERIFY(!done);
            QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unconnected);
            QCOMPARE(m_toasts, QStringList{"Cloud backup failed"});
            return;
        }
        QVERIFY(done);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
        QCOMPARE(m_toasts, QStringList());
        // The folder was recreated empty, so the new copy is the only own file.
        QCOMPARE(ownCopies(), QStringList{name});
        QCOMPARE(inspectDatabaseFile(serverFolder() + "/" + name).cards, 3);
    }

    // An address stored by an older version with the account or the
    // password in it is rewritten at once; no password stays in the file.
    void storedAddressLosesItsCredentials_data() {
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("expectedAccount");
        // dropped is how many addressPasswordDropped signals setup must emit. For example,
        // "bob:url-secret-981@" with an empty account gives account bob and one signal. "bob@"
        // carries no password, so nothing is dropped.
        QTest::addColumn<int>("dropped");
        QTest::newRow("user and password, no account") << "bob:url-secret-981@"
                                                       << ""
                                                       << "bob" << 1;
        QTest::newRow("user and password, own account")
            << "bob:url-secret-981@" << ApacheDav::kUser << ApacheDav::kUser << 1;
        // An account of a single space is replaced by the address's user just as an empty one is.
        QTest::newRow("user only") << "bob@"
                                   << " "
                                   << "bob" << 0;
        QTest::newRow("none") << "" << ApacheDav::kUser << ApacheDav::kUser << 0;
    }
    void storedAddressLosesItsCredentials() {
        QFETCH(QString, userInfo);
        QFETCH(QString, account);
        QFETCH(QString, expectedAccount);
        QFETCH(int, dropped);
        const QString clean = m_apache.url("basic").toString();
        WebdavSyncConfig old = config(m_apache.port());
        // Puts the user info right after the scheme, as an address written by hand would carry it.
        old.webdavHost = QString(clean).replace("http://", "http://" + userInfo);
        old.webdavAccount = account;
        // With the password field empty, the only secret in the stored settings is the one in the
        // address.
        old.webdavPassword.clear();
        m_store->write(QStringLiteral("sync_config"), old.toJson());
        // Writes the planted settings to the file before setup reads them.
        m_store->sync();
        QSignalSpy droppedSpy(&SyncService::instance(), &SyncService::addressPasswordDropped);
        SyncService::setup(*m_db, *m_store, m_secrets);
        QCOMPARE(droppedSpy.count(), dropped);
        const WebdavSyncConfig loaded = *SyncService::loadConfig();
        QCOMPARE(loaded.webdavHost, clean);
        QCOMPARE(loaded.webdavAccount, expectedAccount);
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        QVERIFY(stored.contains("sync_config"));
        // The file is read from disk, so the rewrite reached storage, not only memory.
        QVERIFY(!stored.contains("url-secret-981"));
        // Said once: the next start finds nothing to clean.
        SyncService::setup(*m_db, *m_store, m_secrets);
        QCOMPARE(droppedSpy.count(), dropped);
    }

    void olderSettingsHandTheirPasswordToTheKeychain() {
        WebdavSyncConfig old = config(m_apache.port());
        // The config still holds the password, as older settings did. With sync enabled, init()
        // must connect with it.
        m_store->write(QStringLiteral("sync_config"), old.toJson());
        m_store->write(QStringLiteral("sync_enable"), true);
        auto keychain = std::make_shared<MemorySecretStore>();
        SyncService::setup(*m_db, *m_store, keychain);
        await(SyncService::init());
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
        // The password now sits in the keychain under "webdav_password", and the stored config no
        // longer has it.
        QCOMPARE(keychain->entries().value("webdav_password"), kPassword);
        QCOMPARE(SyncService::loadConfig()->webdavPassword, QString());
        m_store->sync();
        // The settings file must exist and be non-empty, so the absence check below has content to
        // search.
        QVERIFY(!fileHash(settingsPath()).isEmpty());
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(kPassword.toUtf8()));
    }

    void withoutAKeychainThePasswordLastsThisRun() {
        // A secret store built with false, which this test expects the service to treat as an
        // unavailable keychain.
        auto broken = std::make_shared<MemorySecretStore>(false);
        SyncService::setup(*m_db, *m_store, broken);
        SyncService::setSyncEnable(true);
        m_keychainNotices = 0;
        QCOMPARE(failureOf(SyncService::saveConfigAndTest(config(m_apache.port()))), QString());
        // The first save tells the user once that the keychain is missing, and still connects.
        QCOMPARE(m_keychainNotices, 1);
        stepClock();
        QVERIFY(await(SyncService::backupDatabaseIfEnable()));
        QCOMPARE(failureOf(SyncService::saveConfigAndTest(config(m_apache.port()))), QString());
        QCOMPARE(m_keychainNotices, 1); // said once
        QCOMPARE(SyncService::loadConfig()->webdavPassword, QString());
        QVERIFY(SyncService::passwordKeptForThisRun());
        // The password survives only in memory for this run, so backups keep working.
        QCOMPARE(await(SyncService::heldPassword()), std::optional<QString>(kPassword));
        // The next run has no password until it is given again.
        SyncService::setup(*m_db, *m_store, broken);
        QVERIFY(!SyncService::passwordKeptForThisRun());
        // A new setup forgets the in-memory password, so init() cannot connect and reports a
        // connection failure.
        QCOMPARE(await(SyncService::heldPassword()), std::optional<QString>());
        m_toasts.clear();
        await(SyncService::init());
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unconnected);
        QCOMPARE(m_toasts, QStringList{"Failed to connect cloud backup service"});
    }

    // Puts stderr back and checks the whole run's log. It does nothing when initTestCase never
    // redirected stderr.
    void cleanupTestCase() {
        if (m_savedStderr < 0)
            return;
        fflush(stderr);
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The failures were logged, so the search below had lines to look at.
        if (m_failures > 0)
            QVERIFY2(text.contains("cloud backup failed"), "the service logged nothing");
        QVERIFY(!text.contains(kPassword.toUtf8()));
        // The base64 form of user and password is what a Basic authorization header carries, so
        // that encoded form must be absent too.
        QVERIFY(
            !text.contains((QByteArray(ApacheDav::kUser) + ':' + ApacheDav::kPassword).toBase64()));
        QVERIFY(!text.toLower().contains("authorization"));
        // Runs of single test functions may never have configured anything.
        if (!m_store->contains(QStringLiteral("sync_config")))
            return;
        m_store->sync();
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        QVERIFY(stored.contains("sync_config"));
        QVERIFY(!stored.contains(kPassword.toUtf8()));
        // The password did go over the wire, so the search above could have found it.
        QVERIFY(m_proxy->heads().toLower().contains("authorization: basic"));
    }
};

int main(int argc, char** argv) {
    // Short stalls, the service's log on, and no keychain daemon to wait for.
    qputenv("LUMIDEX_WEBDAV_CONNECT_TIMEOUT_MS", "1000");
    qputenv("LUMIDEX_WEBDAV_IDLE_TIMEOUT_MS", "1000");
    qputenv("LUMIDEX_LOG", "1");
    qputenv("LUMIDEX_KEYCHAIN", "off");
    QCoreApplication app(argc, argv);
    TestWebdavSync test;
    // QTest runs the private slots in declaration order. The order-dependent checks noted above
    // rely on this.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webdav_sync.moc"
