// The pieces of the cloud backup that need no server: PROPFIND answers,
// backup names and their times, the connection settings, which names a
// rotation deletes and which copies show as newer than this device's upload.
#include "core/util/Urls.h"
#include "core/webdav/BackupNames.h"
#include "core/webdav/Propfind.h"
#include "core/webdav/SyncExceptions.h"
#include "core/webdav/SyncService.h"
#include "core/webdav/WebdavSyncConfig.h"

#include <QtTest>

using namespace lumidex;

namespace {

const QUrl kFolder(QStringLiteral("https://dav.example.org/remote/lumidex/"));

QByteArray response(const QByteArray& href, const QByteArray& props,
                    const QByteArray& status = "HTTP/1.1 200 OK", const QByteArray& prefix = "D") {
    const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix + ":";
    return "<" + p + "response><" + p + "href>" + href + "</" + p + "href><" + p + "propstat><" +
           p + "prop>" + props + "</" + p + "prop><" + p + "status>" + status + "</" + p +
           "status></" + p + "propstat></" + p + "response>";
}

QByteArray multistatus(const QByteArray& responses, const QByteArray& prefix = "D") {
    const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix + ":";
    const QByteArray ns = prefix.isEmpty() ? "xmlns=\"DAV:\"" : "xmlns:" + prefix + "=\"DAV:\"";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + p + "multistatus " + ns + ">" +
           responses + "</" + p + "multistatus>";
}

const QByteArray kFile = "<D:resourcetype/><D:getlastmodified>Tue, 02 Jan 2024 10:20:30 GMT"
                         "</D:getlastmodified><D:getcontentlength>4096</D:getcontentlength>";
const QByteArray kCollection = "<D:resourcetype><D:collection/></D:resourcetype>";

QStringList names(const PropfindListing& listing) {
    QStringList result;
    for (const WebdavEntry& entry : listing.entries)
        result.append(entry.name);
    return result;
}

} // namespace

class TestWebdavParsing : public QObject {
    Q_OBJECT

private slots:
    void listingKeepsDirectChildrenOnly() {
        const QByteArray body = multistatus(
            response("/remote/lumidex/", kCollection) +
            response("/remote/lumidex/lumidex_240102102030.db", kFile) +
            response("https://dav.example.org/remote/lumidex/notes%20old.db", kFile) +
            response("/remote/lumidex/sub/", kCollection) +
            response("/remote/lumidex/sub/deep.db", kFile) +                  // not a direct child
            response("/remote/other.db", kFile) +                             // outside the folder
            response("https://evil.example.com/remote/lumidex/x.db", kFile) + // another server
            response("http://dav.example.org/remote/lumidex/y.db", kFile) +   // another scheme
            response("/remote/lumidex/../lumidex2/z.db", kFile) +             // climbs out
            response("/remote/lumidex/a%2Fb.db", kFile) +                     // a slash in disguise
            response("/remote/lumidex/%2e%2e", kFile));
        const PropfindListing listing = parsePropfind(body, kFolder);
        QVERIFY(listing.selfListed);
        QVERIFY(listing.selfIsCollection);
        QCOMPARE(names(listing), (QStringList{"lumidex_240102102030.db", "notes old.db", "sub"}));
        QCOMPARE(listing.ignored, 7);
        const WebdavEntry& first = listing.entries.first();
        QCOMPARE(first.size, 4096);
        QVERIFY(!first.isCollection);
        QCOMPARE(first.mTime, QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30), Qt::UTC));
        QCOMPARE(first.path, QStringLiteral("/remote/lumidex/lumidex_240102102030.db"));
        QVERIFY(listing.entries.at(2).isCollection);
    }

    void namespacePrefixesVaryAndOnlyThe200PropstatCounts() {
        // Default namespace, another prefix, and a 404 propstat before the 200 one.
        const QByteArray defaultNs = multistatus(
            "<response><href>/remote/lumidex/a.db</href><propstat><prop><resourcetype/>"
            "<getcontentlength>7</getcontentlength></prop><status>HTTP/1.1 200 OK</status>"
            "</propstat></response>",
            "");
        QCOMPARE(names(parsePropfind(defaultNs, kFolder)), QStringList{"a.db"});

        const QByteArray otherPrefix =
            "<?xml version=\"1.0\"?><lp1:multistatus xmlns:lp1=\"DAV:\" xmlns:x=\"urn:other\">"
            "<lp1:response><lp1:href>/remote/lumidex/b.db</lp1:href>"
            "<lp1:propstat><lp1:prop><lp1:getcontentlength>999</lp1:getcontentlength>"
            "<lp1:resourcetype><lp1:collection/></lp1:resourcetype></lp1:prop>"
            "<lp1:status>HTTP/1.1 404 Not Found</lp1:status></lp1:propstat>"
            "<lp1:propstat><lp1:prop><lp1:getcontentlength>12</lp1:getcontentlength>"
            "<x:getcontentlength>55</x:getcontentlength><lp1:resourcetype/></lp1:prop>"
            "<lp1:status>HTTP/1.1 200 OK</lp1:status></lp1:propstat></lp1:response>"
            "<x:response><x:href>/remote/lumidex/foreign.db</x:href></x:response>"
            "</lp1:multistatus>";
        const PropfindListing listing = parsePropfind(otherPrefix, kFolder);
        QCOMPARE(names(listing), QStringList{"b.db"});
        QCOMPARE(listing.entries.first().size, 12);
        QVERIFY(!listing.entries.first().isCollection);

        // Elements named like DAV's but in another namespace are not DAV's.
        const QByteArray wrongNs =
            "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"urn:not-dav\"></D:multistatus>";
        QVERIFY_THROWS_EXCEPTION(MalformedAnswerException, parsePropfind(wrongNs, kFolder));
    }

    void entryWithoutA200PropstatIsIgnored() {
        const QByteArray body =
            multistatus(response("/remote/lumidex/gone.db", kFile, "HTTP/1.1 403 Forbidden"));
        const PropfindListing listing = parsePropfind(body, kFolder);
        QVERIFY(listing.entries.isEmpty());
        QCOMPARE(listing.ignored, 1);
    }

    void malformedAnswersAreParseErrors_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<!DOCTYPE html><html><body>Log in</body></html>");
        QTest::newRow("cut") << multistatus(response("/remote/lumidex/a.db", kFile)).left(120);
        QTest::newRow("trailing garbage")
            << multistatus(response("/remote/lumidex/a.db", kFile)) + "<D:response>";
        QTest::newRow("not xml") << QByteArray("SQLite format 3\0", 16);
    }
    void malformedAnswersAreParseErrors() {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(MalformedAnswerException, parsePropfind(body, kFolder));
    }

    void moveMultistatusCodes() {
        QCOMPARE(multistatusCodes(multistatus(
                     "<D:response><D:href>/a</D:href><D:status>HTTP/1.1 423 Locked</D:status>"
                     "</D:response><D:response><D:href>/b</D:href>"
                     "<D:status>HTTP/1.1 204 No Content</D:status></D:response>")),
                 (QList<int>{423, 204}));
        QVERIFY_THROWS_EXCEPTION(MalformedAnswerException, multistatusCodes("<D:multistatus"));
    }

    void httpDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("rfc1123") << "Sun, 31 Mar 2024 02:30:00 GMT"
                                 << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
        QTest::newRow("rfc850") << "Sunday, 06-Nov-94 08:49:37 GMT"
                                << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QTest::newRow("garbage") << "yesterday" << QDateTime();
        QTest::newRow("bad month") << "Sun, 06 Foo 1994 08:49:37 GMT" << QDateTime();
    }
    void httpDates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = parseHttpDate(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }

    void backupNamesAndTheirTimes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ownCopy");
        QTest::addColumn<bool>("ownTemporary");
        QTest::addColumn<QDateTime>("time");
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
        QTest::newRow("copy") << "lumidex_240305140709.db" << true << false << t;
        QTest::newRow("restore copy") << "lumidex_240305140709_restore.db" << true << false << t;
        QTest::newRow("temporary") << "lumidex_240305140709.db.temp" << false << true << t;
        QTest::newRow("restore temporary")
            << "lumidex_240305140709_restore.db.temp" << false << true << t;
        QTest::newRow("foreign") << "notes.db" << false << false << QDateTime();
        QTest::newRow("foreign with digits") << "phone_240305140709.db" << false << false << t;
        QTest::newRow("13 digits") << "lumidex_2403051407091.db" << false << false << t;
        QTest::newRow("no date") << "lumidex_249999999999.db" << true << false << QDateTime();
        QTest::newRow("arabic-indic digits")
            << QString::fromUtf8("lumidex_٢٤٠٣٠٥١٤٠٧٠٩.db") << false << false << QDateTime();
    }
    void backupNamesAndTheirTimes() {
        QFETCH(QString, name);
        QFETCH(bool, ownCopy);
        QFETCH(bool, ownTemporary);
        QFETCH(QDateTime, time);
        QCOMPARE(BackupNames::isOwnCopy(name), ownCopy);
        QCOMPARE(BackupNames::isOwnTemporary(name), ownTemporary);
        const std::optional<QDateTime> extracted = extractDatetimeFromFilename(name);
        QCOMPARE(extracted.has_value(), time.isValid());
        if (extracted)
            QCOMPARE(*extracted, time);
        QCOMPARE(BackupNames::finalName(QStringLiteral("240305140709"), true),
                 QStringLiteral("lumidex_240305140709_restore.db"));
        QVERIFY(BackupNames::finalName("240305140709", false) <
                BackupNames::finalName("240305140709", true));
    }

    void configJsonAndFolder() {
        WebdavSyncConfig config;
        config.webdavHost = QStringLiteral("https://dav.example.org/remote");
        config.webdavAccount = QStringLiteral("alice");
        config.webdavPassword = QStringLiteral("secret");
        const QJsonObject json = config.toJson();
        QCOMPARE(json.value("syncType").toString(), QStringLiteral("webdav"));
        QCOMPARE(WebdavSyncConfig::fromJson(json), std::optional(config));
        QJsonObject other = json;
        other["syncType"] = QStringLiteral("dropbox");
        QCOMPARE(WebdavSyncConfig::fromJson(other)->syncType, QStringLiteral("webdav"));
        other["webdavAccount"] = 5;
        QVERIFY(!WebdavSyncConfig::fromJson(other));
        other.remove("webdavAccount");
        QVERIFY(!WebdavSyncConfig::fromJson(other));

        QCOMPARE(config.realWebdavHost(), QUrl("https://dav.example.org/remote/lumidex/"));
        QCOMPARE(backupFolderUrl("https://dav.example.org/remote/"), config.realWebdavHost());
        QCOMPARE(backupFolderUrl("  dav.example.org/remote  "), config.realWebdavHost());
        QCOMPARE(backupFolderUrl(""), QUrl(nutstoreEndpoint() + "lumidex/"));
        // Credentials typed into the host never reach a request or a message.
        const QUrl withUser = backupFolderUrl("https://bob:hunter2@dav.example.org/x");
        QCOMPARE(withUser, QUrl("https://dav.example.org/x/lumidex/"));
        QVERIFY(!redactedUrl(QUrl("https://bob:hunter2@h/p")).contains("hunter2"));
        QVERIFY(!redactedUrl(QUrl("https://bob:hunter2@h/p")).contains("bob"));
    }

    // What counts as an account or password inside a typed address, and
    // what is left of the address without them.
    void credentialsInTheAddress_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rest");
        QTest::newRow("user and password")
            << "https://user:secret@host/dav" << true << true << "user"
            << "https://host/dav";
        QTest::newRow("user only") << "https://user@host" << true << false << "user"
                                   << "https://host";
        QTest::newRow("no scheme") << "bob:pw@dav.example.org:8443/x" << true << true << "bob"
                                   << "dav.example.org:8443/x";
        QTest::newRow("empty user info") << "https://@host/dav" << true << false << ""
                                         << "https://host/dav";
        QTest::newRow("empty password") << "https://u:@host" << true << false << "u"
                                        << "https://host";
        QTest::newRow("encoded at in the name")
            << "https://a%40b.c:p%3Aw@host/" << true << true << "a@b.c"
            << "https://host/";
        QTest::newRow("at in the password") << "https://u:p@ss@host/dav" << true << true << "u"
                                            << "https://host/dav";
        QTest::newRow("blanks around") << "  https://u:p@host  " << true << true << "u"
                                       << "https://host";
        QTest::newRow("at in the path") << "https://host/dav/@me" << false << false << ""
                                        << "https://host/dav/@me";
        QTest::newRow("at in the query") << "https://host/dav?who=a@b" << false << false << ""
                                         << "https://host/dav?who=a@b";
        QTest::newRow("at in the fragment") << "https://host#a@b" << false << false << ""
                                            << "https://host#a@b";
        QTest::newRow("port only") << "https://host:8080/dav" << false << false << ""
                                   << "https://host:8080/dav";
        QTest::newRow("empty") << "" << false << false << ""
                               << "";
    }
    void credentialsInTheAddress() {
        QFETCH(QString, host);
        QFETCH(bool, held);
        QFETCH(bool, password);
        QFETCH(QString, user);
        QFETCH(QString, rest);
        QCOMPARE(addressHoldsCredentials(host), held);
        const AddressCredentials split = splitAddressCredentials(host.trimmed());
        QCOMPARE(split.hadUserInfo, held);
        QCOMPARE(split.hadPassword, password);
        QCOMPARE(split.user, user);
        QCOMPARE(split.address, rest);
    }

    void passwordInClear_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("inClear");
        QTest::newRow("https") << "https://dav.example.org" << false;
        QTest::newRow("no scheme") << "dav.example.org" << false;
        QTest::newRow("http remote") << "http://dav.example.org" << true;
        QTest::newRow("http lan") << "http://192.168.1.4:8080/dav" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/dav" << false;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/dav" << false;
        QTest::newRow("http localhost") << "http://localhost/dav" << false;
        QTest::newRow("empty") << "" << false;
    }
    void passwordInClear() {
        QFETCH(QString, host);
        QFETCH(bool, inClear);
        QCOMPARE(sendsPasswordInClear(host), inClear);
    }

    void rotationDeletesOnlyOldCopiesOfOurs() {
        PropfindListing listing;
        const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        const auto add = [&listing](const QString& name, const QDateTime& mTime = {},
                                    bool collection = false) {
            WebdavEntry entry;
            entry.name = name;
            entry.isCollection = collection;
            if (mTime.isValid())
                entry.mTime = mTime;
            listing.entries.append(entry);
        };
        for (int i = 0; i < 27; ++i)
            add(QStringLiteral("lumidex_2405") +
                QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) +
                QStringLiteral("120000.db"));
        add("lumidex_240501120000_restore.db"); // 28 copies, the restore one second oldest
        add("notes.db");
        add("lumidex_000000000000.db", {}, true); // a collection named like a copy
        add("lumidex_240601115000.db.temp", now.addSecs(-10 * 60));
        add("lumidex_240601100000.db.temp", now.addSecs(-2 * 3600));
        add("lumidex_240601090000.db.temp");       // age unknown: left alone
        add("other.db.temp", now.addSecs(-86400)); // not ours
        // This run's copy got the oldest name (a clock behind): it stays.
        const QStringList deleted =
            SyncService::namesToDelete(listing, QStringLiteral("lumidex_240501120000.db"), now);
        QCOMPARE(deleted,
                 (QStringList{"lumidex_240601100000.db.temp", "lumidex_240501120000_restore.db",
                              "lumidex_240502120000.db", "lumidex_240503120000.db"}));
        QVERIFY(SyncService::namesToDelete(listing, {}, now).contains("lumidex_240501120000.db"));
    }

    void newerThanLastUpload() {
        const qint64 latest =
            QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::LocalTime).toMSecsSinceEpoch();
        SyncService::updateLatestSyncUnixTimestamp(latest);
        const auto entry = [](const QString& name, const QDateTime& mTime = {}) {
            WebdavEntry e;
            e.name = name;
            if (mTime.isValid())
                e.mTime = mTime;
            return e;
        };
        QVERIFY(SyncService::isNewerThanLastUpload(entry("lumidex_240305140001.db")));
        QVERIFY(!SyncService::isNewerThanLastUpload(entry("lumidex_240305135959.db")));
        QVERIFY(!SyncService::isNewerThanLastUpload(entry("lumidex_240305140001_restore.db")));
        // No digits: the server's time decides.
        QVERIFY(SyncService::isNewerThanLastUpload(
            entry("notes.db", QDateTime::fromMSecsSinceEpoch(latest + 1000, Qt::UTC))));
        QVERIFY(!SyncService::isNewerThanLastUpload(
            entry("notes.db", QDateTime::fromMSecsSinceEpoch(latest - 1000, Qt::UTC))));
        QVERIFY(!SyncService::isNewerThanLastUpload(entry("notes.db")));
        SyncService::updateLatestSyncUnixTimestamp(0);
        QVERIFY(!SyncService::isNewerThanLastUpload(entry("lumidex_240305140001.db")));
    }
};

QTEST_GUILESS_MAIN(TestWebdavParsing)
#include "tst_webdav_parsing.moc"
