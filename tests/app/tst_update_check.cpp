// The application-information document and the update check: fetched from a
// local HTTP server started here, with every way the fetch can fail falling
// back to the built-in defaults, and versions compared as numbers.
#include "app/settings/AppInfo.h"
#include "app/settings/AppInfoApi.h"
#include "app/settings/AppInfoService.h"
#include "app/settings/AppInfoSettings.h"
#include "app/settings/AppVersion.h"
#include "core/util/Logger.h"
#include "support/Await.h"
#include "support/CapturedLog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumidex;

namespace {

// Answers every request with one canned response, or never answers.
class DocumentServer : public QObject {
public:
    // Starts listening on a free loopback port. Each accepted socket appends what it reads to one
    // request buffer until the blank line that ends the headers arrives, then records the first
    // line and writes the canned response; with stall set it never answers, so only the client's
    // own time-out can end the fetch.
    DocumentServer() {
        // With no port given, listen picks a free one, which base() reads back through
        // serverPort().
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several pending connections, so all of them
            // are taken.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Counted on accept, whether or not an answer follows; tests compare it to check
                // how many requests a fetch sent.
                ++connections;
                // The socket is the context object, so this handler goes away with the socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // A GET carries no body, so the end of the headers means the request is
                    // complete; stall is read here on every read, so setting it after serve()
                    // still takes effect.
                    if (!m_request.contains("\r\n\r\n") || stall)
                        return;
                    // For example "GET /lumidex/config.json HTTP/1.1", which
                    // fetchFallsBackToDefaults compares.
                    requestLine = m_request.left(m_request.indexOf("\r\n"));
                    socket->write(response);
                    // disconnectFromHost waits for pending written data before closing, so the
                    // response is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // A loopback http address, the only kind of plain-http server documentUrl accepts.
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    // Builds the whole reply: the status code given, an arbitrary reason phrase, a Content-Length
    // computed from the body so the client knows where the body ends, and Connection: close.
    void serve(int status, const QByteArray& body) {
        response = "HTTP/1.1 " + QByteArray::number(status) +
                   " X\r\nContent-Type: application/json\r\n"
                   "Content-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Accepted sockets since construction.
    int connections = 0;
    // When true, requests are read but never answered.
    bool stall = false;
    QByteArray response;
    // Empty until a request has been answered.
    QByteArray requestLine;

private:
    QTcpServer m_server;
    QByteArray m_request;
};

// A listening socket whose accept queue is full and never emptied: the
// kernel drops every further SYN, so a connection attempt hangs as it does
// towards a host that does not answer.
class FullBacklogListener {
public:
    // A raw POSIX socket that never calls accept, so completed connections stay in the kernel's
    // queue. Fillers connect until one attempt times out; any setup failure returns early and
    // leaves port at 0 and hangs false, which the test checks.
    FullBacklogListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 lets bind choose a free port; getsockname reads it back into address.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Connections the kernel completes on its own until one is left waiting.
        for (int i = 0; i < 16 && !hangs; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, port);
            // A connection completed within 300 ms means the queue still had room; the socket is
            // kept open so its slot stays taken.
            if (filler->waitForConnected(300))
                m_fillers.push_back(std::move(filler));
            else // given up by waitForConnected, neither refused nor reset
                hangs = filler->error() == QAbstractSocket::SocketTimeoutError;
        }
    }
    // The fillers are closed before the listening socket; close is called only when socket()
    // succeeded.
    ~FullBacklogListener() {
        m_fillers.clear();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    quint16 port = 0;
    bool hangs = false; // a connection attempt was seen hanging

private:
    // Stays -1 when socket() fails; the destructor checks it before closing.
    int m_fd = -1;
    // Held through unique_ptr because QTcpSocket is a QObject and cannot be copied or moved.
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

AppInfoSettings settingsWith(const QString& server) {
    AppInfoSettings s;
    s.updateServer = server;
    s.appVersion = QStringLiteral("1.0.0");
    s.userGuideEn = QStringLiteral("https://guide.example/en");
    s.qqGroupNumber = QStringLiteral("12345");
    return s;
}

} // namespace

// Tests share one process and the services' state; cleanup restores it after each test so that a
// stored document or an overridden version cannot reach the next test.
class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // Logging has to be on for capturedLog to see the fallback message.
    void initTestCase() { Logger::instance().setEnabled(true); }
    // QtTest calls this after every test function, including each data row.
    void cleanup() {
        AppInfoService::resetForTesting();
        AppInfoSettings::setCurrent(AppInfoSettings::shipped());
        UpdateService::setCurrentVersionForTesting(std::nullopt);
    }

    // Parts compare as numbers: in "1.10.0" against "1.2.0", 10 is above 2, so it is newer even
    // though "1.1" sorts before "1.2" as text. A missing part counts as 0, so "1.2" equals
    // "1.2.0". Text that does not parse on either side (empty, a word, a suffix, a sign, an empty
    // part) never counts as newer.
    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.10.0 after 1.2.0") << "1.10.0"
                                            << "1.2.0" << true;
        QTest::newRow("1.3.0 after 1.2.0") << "1.3.0"
                                           << "1.2.0" << true;
        QTest::newRow("same") << "1.2.0"
                              << "1.2.0" << false;
        QTest::newRow("1.2 is 1.2.0") << "1.2"
                                      << "1.2.0" << false;
        QTest::newRow("1.2.1 after 1.2") << "1.2.1"
                                         << "1.2" << true;
        QTest::newRow("empty remote") << ""
                                      << "1.2.0" << false;
        QTest::newRow("word") << "x"
                              << "1.2.0" << false;
        QTest::newRow("older") << "1.9.0"
                               << "1.10.0" << false;
        QTest::newRow("empty installed") << "2.0.0"
                                         << "" << false;
        QTest::newRow("suffix") << "1.3.0-beta"
                                << "1.2.0" << false;
        QTest::newRow("sign") << "+2.0.0"
                              << "1.2.0" << false;
        QTest::newRow("empty part") << "2..0"
                                    << "1.2.0" << false;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, remote);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(remote, installed), newer);
    }

    // Without an override, the current version is the build's, and it parses.
    void theBuildHasTheProjectVersion() {
        QVERIFY(parseVersion(buildVersion()).has_value());
        QCOMPARE(UpdateService::currentVersion(), buildVersion());
    }

    void onlyHttpsOrLoopbackHttpIsFetched_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "updates.example.org"
                                   << "https://updates.example.org/lumidex/config.json";
        QTest::newRow("https with path") << "https://example.org/app/"
                                         << "https://example.org/app/lumidex/config.json";
        QTest::newRow("plain http") << "http://example.org"
                                    << "";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080/lumidex/config.json";
        QTest::newRow("localhost http") << "http://localhost:81"
                                        << "http://localhost:81/lumidex/config.json";
        QTest::newRow("ipv6 loopback") << "http://[::1]:81"
                                       << "http://[::1]:81/lumidex/config.json";
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.org"
                                               << "";
        QTest::newRow("ftp") << "ftp://example.org"
                             << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void onlyHttpsOrLoopbackHttpIsFetched() {
        QFETCH(QString, server);
        QFETCH(QString, url);
        QCOMPARE(AppInfoApi::documentUrl(server).toString(), url);
    }

    // A valid document replaces the fields it has and leaves the rest at their defaults. An object
    // counts as fetched even when its keys are missing or not strings, each such field keeping its
    // default. A top-level array, cut-off JSON, a non-200 status (even with a usable body such as
    // 9.0.0) or a stalled reply give not fetched and all defaults.
    void fetchFallsBackToDefaults_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("guide");
        QTest::newRow("valid") << 200
                               << QByteArray("{\"app_version\":\"1.3.0\",\"user_guide_en\":\"https:"
                                             "//new.example/g\",\"wechat\":\"w\"}")
                               << false << true << "1.3.0"
                               << "https://new.example/g";
        QTest::newRow("missing keys") << 200 << QByteArray("{}") << false << true << "1.0.0"
                                      << "https://guide.example/en";
        QTest::newRow("non-string field")
            << 200 << QByteArray("{\"app_version\":2,\"user_guide_en\":[\"x\"]}") << false << true
            << "1.0.0"
            << "https://guide.example/en";
        QTest::newRow("not an object")
            << 200 << QByteArray("[\"1.3.0\"]") << false << false << "1.0.0"
            << "https://guide.example/en";
        QTest::newRow("not JSON") << 200 << QByteArray("{\"app_version\":") << false << false
                                  << "1.0.0"
                                  << "https://guide.example/en";
        QTest::newRow("404") << 404 << QByteArray("{\"app_version\":\"9.0.0\"}") << false << false
                             << "1.0.0"
                             << "https://guide.example/en";
        QTest::newRow("stall") << 200 << QByteArray("{}") << true << false << "1.0.0"
                               << "https://guide.example/en";
    }
    // No row's body names a group number, so "12345" from the defaults survives in every row. One
    // connection per fetch shows that no failure is retried within a single getAppInfo. The
    // fallback log line appears exactly when the fetch failed.
    void fetchFallsBackToDefaults() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(bool, fetched);
        QFETCH(QString, version);
        QFETCH(QString, guide);
        DocumentServer server;
        server.serve(status, body);
        server.stall = stall;
        // 3000 ms is ample to connect on loopback; the 400 ms transfer limit ends the stall row
        // well within the 5000 ms bound below.
        AppInfoApi api({.connectMs = 3000, .transferMs = 400});
        const AppInfo defaults = AppInfo::defaults(settingsWith(server.base()));
        AppInfo info;
        QElapsedTimer timer;
        timer.start();
        const QString log = lumidex::test::capturedLog([&] {
            info = test::await(api.getAppInfo(AppInfoApi::documentUrl(server.base()), defaults));
        });
        QCOMPARE(info.fetched, fetched);
        QCOMPARE(info.appVersion, version);
        QCOMPARE(info.userGuideEn, guide);
        QCOMPARE(info.qqGroupNumber, QStringLiteral("12345"));
        QCOMPARE(server.connections, 1);
        QCOMPARE(log.contains(QStringLiteral("Fetch app info failed, use default value")),
                 !fetched);
        // requestLine is only set once an answer goes out, so the stalled row can only be checked
        // by its duration.
        if (!stall)
            QCOMPARE(server.requestLine, QByteArray("GET /lumidex/config.json HTTP/1.1"));
        else
            QVERIFY2(timer.elapsed() < 5000, "the stalled fetch was not given up");
    }

    // The probe frees its port when it leaves scope, so nothing listens there and the connection
    // is refused at once; the 60 s transfer limit means only a quick failure can let await return
    // soon.
    void unreachableServerGivesDefaultsWithinTheConnectTimeout() {
        // A port nobody listens on: refused at once.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        AppInfoApi api({.connectMs = 500, .transferMs = 60000});
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const AppInfo info = test::await(api.getAppInfo(AppInfoApi::documentUrl(server),
                                                        AppInfo::defaults(settingsWith(server))));
        QVERIFY(!info.fetched);
    }

    void hangingConnectGivesDefaultsWithinTheConnectTimeout() {
        FullBacklogListener listener;
        QVERIFY(listener.port != 0);
        QVERIFY2(listener.hangs, "no connection attempt hung: the test shows nothing");
        // Only the connect time-out can end it soon: the transfer one is long.
        AppInfoApi api({.connectMs = 500, .transferMs = 60000});
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(listener.port);
        const QFuture<AppInfo> fetched = api.getAppInfo(AppInfoApi::documentUrl(server),
                                                        AppInfo::defaults(settingsWith(server)));
        // Given up by the connect time-out, long before the transfer one.
        QTRY_VERIFY_WITH_TIMEOUT(fetched.isFinished(), 5000);
        QVERIFY(!fetched.result().fetched);
        QCOMPARE(fetched.result().userGuideEn, QStringLiteral("https://guide.example/en"));
    }

    // init() and hasNewVersion() both start before any answer; a third call after the answer
    // returns the stored document. The 100 ms wait lets a stray second request arrive before the
    // connections are counted.
    void theDocumentIsFetchedOncePerProcess() {
        DocumentServer server;
        server.serve(200, "{\"app_version\":\"1.3.0\"}");
        AppInfoSettings::setCurrent(settingsWith(server.base()));
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.2.0"));
        // Two callers while the fetch runs, one after: a single request.
        QFuture<AppInfo> first = AppInfoService::init();
        QFuture<UpdateCheck> update = UpdateService::hasNewVersion();
        QCOMPARE(test::await(first).appVersion, QStringLiteral("1.3.0"));
        const UpdateCheck announced = test::await(update);
        QCOMPARE(announced.state, UpdateCheck::State::newer);
        QCOMPARE(announced.info.appVersion, QStringLiteral("1.3.0"));
        QCOMPARE(test::await(AppInfoService::init()).appVersion, QStringLiteral("1.3.0"));
        QTest::qWait(100);
        QCOMPARE(server.connections, 1);
    }

    // With an empty server, init() gives a finished future at once, holding the defaults.
    void noServerMeansNoRequest() {
        AppInfoSettings::setCurrent(settingsWith(QString()));
        QFuture<AppInfo> info = AppInfoService::init();
        // Answered on the spot, with the defaults: nothing went out.
        QVERIFY(info.isFinished());
        QVERIFY(!info.result().fetched);
        QCOMPARE(info.result().userGuideEn, QStringLiteral("https://guide.example/en"));
    }

    void shippedSettingsNameNoServer() {
        // This build has no operator: it must not call anyone.
        QVERIFY(AppInfoSettings::shipped().updateServer.isEmpty());
        QCOMPARE(AppInfoSettings::shipped().appVersion, QStringLiteral("1.0.0"));
    }

    // Either way the state is unknown; 0.1.0 shows that the defaults' "1.0.0" is not compared with
    // the installed version.
    void failedFetchNeverAnnouncesAnUpdate_data() {
        QTest::addColumn<QString>("installed");
        QTest::newRow("installed 1.0.0") << "1.0.0";
        // The defaults' 1.0.0 is newer than 0.1.0 by number, yet no update.
        QTest::newRow("installed 0.1.0") << "0.1.0";
    }
    void failedFetchNeverAnnouncesAnUpdate() {
        QFETCH(QString, installed);
        DocumentServer server;
        server.serve(500, "oops");
        AppInfoSettings::setCurrent(settingsWith(server.base()));
        UpdateService::setCurrentVersionForTesting(installed);
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::unknown);
        QCOMPARE(server.connections, 1);
    }

    void failedFetchIsAskedAgain_data() {
        QTest::addColumn<bool>("stall");
        QTest::newRow("500") << false;
        QTest::newRow("stall") << true;
    }
    // The 300 ms transfer limit makes the stall row fail fast. A failed fetch is not stored: the
    // next check sends a second request. A successful one is stored: the third check sends none,
    // which the wait and the count of 2 confirm.
    void failedFetchIsAskedAgain() {
        QFETCH(bool, stall);
        AppInfoService::resetForTesting({.connectMs = 3000, .transferMs = 300});
        DocumentServer server;
        server.serve(500, "oops");
        server.stall = stall;
        AppInfoSettings::setCurrent(settingsWith(server.base()));
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.2.0"));
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::unknown);
        QVERIFY(!AppInfoService::current().fetched);
        // QTRY_COMPARE lets the event loop run until the server's connection has been counted.
        QTRY_COMPARE(server.connections, 1);
        // The server recovers: the next check asks it and finds the update.
        server.stall = false;
        server.serve(200, "{\"app_version\":\"1.3.0\"}");
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::newer);
        QCOMPARE(server.connections, 2);
        QCOMPARE(AppInfoService::current().appVersion, QStringLiteral("1.3.0"));
        // Kept from now on.
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::newer);
        QTest::qWait(100);
        QCOMPARE(server.connections, 2);
    }

    void sameVersionIsUpToDate_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("fetched, same version") << "serve";
        QTest::newRow("no server") << "";
    }
    // With no server the check sends nothing and still reports upToDate, unlike a failed fetch,
    // which reports unknown; the defaults' "1.0.0" is not compared with the installed "1.2.0".
    void sameVersionIsUpToDate() {
        QFETCH(QString, server);
        DocumentServer document;
        document.serve(200, "{\"app_version\":\"1.2.0\"}");
        AppInfoSettings::setCurrent(settingsWith(server.isEmpty() ? QString() : document.base()));
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.2.0"));
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::upToDate);
        QCOMPARE(document.connections, server.isEmpty() ? 0 : 1);
    }

    // Shows the numeric comparison end to end: 10 is above 9, so 1.10.0 is newer.
    void remote1_10IsNewerThanInstalled1_9() {
        DocumentServer server;
        server.serve(200, "{\"app_version\":\"1.10.0\"}");
        AppInfoSettings::setCurrent(settingsWith(server.base()));
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.9.0"));
        QCOMPARE(test::await(UpdateService::hasNewVersion()).state, UpdateCheck::State::newer);
    }
};

// A QCoreApplication main, with no GUI.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
