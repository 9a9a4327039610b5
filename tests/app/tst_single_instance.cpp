// The hand-over between starts on one database: where its socket lives, who
// may talk over it, and that messages wait for the window. Runs of this
// executable as another user (root only, through setpriv) play the far end.
#include "app/links/PeerCredentials.h"
#include "app/links/PrivateFolder.h"
#include "app/links/SingleInstance.h"
#include "core/util/Logger.h"
#include "support/CapturedLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumidex;

namespace {

// The user id the tests treat as another user. Folders are handed to it with chown, and this
// executable is re-run under it with setpriv.
constexpr uint kNobody = 65534;

// The defaults (false, 0, 0) are what pathInfo returns when the path cannot be examined.
struct PathInfo {
    bool exists = false;
    uint mode = 0;
    uint owner = 0;
};

// lstat does not follow a symbolic link, so a link is reported as itself. Masking with 07777 drops
// the file-type bits, so the mode compares directly with values such as 0700.
PathInfo pathInfo(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, uint(info.st_mode & 07777), uint(info.st_uid)};
}

// True only when chmod succeeds. Tests wrap it in QVERIFY so a failed mode change stops the test.
bool setMode(const QString& path, uint mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The far ends, run as this executable with a first argument that names them.

// Answers one message with "ok" like a window, and prints what it got.
int serveOnce(const QString& path) {
    QLocalServer server;
    // Clears a leftover socket file at the path, so listen can bind there.
    QLocalServer::removeServer(path);
    if (!server.listen(path))
        return 2;
    // Opens the socket file to every user, so a client of another user gets as far as connecting.
    setMode(path, 0777);
    // The parent blocks on this line before it connects. The flush is needed because stdout to a
    // pipe is buffered and the line would otherwise stay in this process.
    std::printf("listening\n");
    std::fflush(stdout);
    if (!server.waitForNewConnection(20000))
        return 3;
    QLocalSocket* socket = server.nextPendingConnection();
    QByteArray got;
    // Reads until a newline arrives or 5 seconds pass with no data. A client that connects and
    // sends nothing leaves got empty, and "got:" is printed with nothing after it.
    while (!got.contains('\n') && socket->waitForReadyRead(5000))
        got += socket->readAll();
    got += socket->readAll();
    // Answers only while the client is still connected; a client that already hung up receives no
    // "ok".
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write("ok\n");
        socket->waitForBytesWritten(1000);
    }
    std::printf("got:%s\n", got.trimmed().constData());
    // Exit codes 2 and 3 mark a failed listen or no connection within 20 seconds. The tests
    // require 0, which needs at least one connection.
    return 0;
}

// Sends one message and prints the answer, if any.
int sendOnce(const QString& path, const QString& message) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return 2;
    socket.write(message.toUtf8() + '\n');
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    // Keeps reading until the server closes or 5 seconds pass quietly. A refusing window sends
    // nothing, which prints "answer:" with nothing after it.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    std::printf("answer:%s\n", answer.trimmed().constData());
    return 0;
}

// This executable as `uid` (ourselves: plainly), or nothing when that cannot be.
void startAs(QProcess& process, uint uid, const QStringList& arguments) {
    const QString self = QCoreApplication::applicationFilePath();
    // Our own id starts the executable directly. Any other id goes through setpriv, which sets
    // real and effective user and group ids to that same number and clears supplementary groups
    // before running this executable with the same arguments.
    if (uid == uint(::getuid())) {
        process.start(self, arguments);
        return;
    }
    const QString id = QString::number(uid);
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"), self} +
                      arguments);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // Running as another user needs root and an executable that user may run.
    void requireOtherUser() {
        // Both the root check and the probe end in QSKIP rather than a failure. The probe re-runs
        // this executable with --whoami under kNobody and requires it to exit 0 and print that id
        // back within 20 seconds.
        if (::getuid() != 0)
            QSKIP("running a process as another user needs root");
        QProcess probe;
        startAs(probe, kNobody, {QStringLiteral("--whoami")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0 ||
            probe.readAllStandardOutput().trimmed() != QByteArray::number(kNobody))
            QSKIP("this executable cannot run as nobody here");
    }

private slots:
    void initTestCase() {
        // XDG_CACHE_HOME points inside m_home, so the cache-based socket folder, like every other
        // path these tests make, stays in the temporary directory. The application name feeds the
        // cache location, and the logger is switched on so capturedLog can see the refusal line.
        QVERIFY(m_home.isValid());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
        logger().setEnabled(true);
    }
    // Runs after every test function, so a runtime folder set by one data row never reaches the
    // next row or test.
    void cleanup() { qunsetenv("XDG_RUNTIME_DIR"); }

    // The runtime folder is expected to be used only when it is absolute, exists and has mode
    // 0700. In every other row the socket folder falls back to "sockets" under the cache location.
    void socketLivesInAPrivateFolderOfOurs_data() {
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<uint>("runtimeMode");
        QTest::addColumn<bool>("runtimeUsed");
        QTest::newRow("runtime folder") << "run" << 0700u << true;
        QTest::newRow("no runtime folder") << "" << 0u << false;
        QTest::newRow("runtime folder others may enter") << "run-open" << 0777u << false;
        QTest::newRow("runtime folder missing") << "run-missing" << 0u << false;
        QTest::newRow("runtime folder relative") << "relative/run" << 0u << false;
    }
    void socketLivesInAPrivateFolderOfOurs() {
        QFETCH(QString, runtimeDir);
        QFETCH(uint, runtimeMode);
        QFETCH(bool, runtimeUsed);
        QString runtime;
        // A relative value is passed as it stands, not joined to m_home. Mode 0 leaves the folder
        // uncreated, and an empty value leaves XDG_RUNTIME_DIR unset.
        if (runtimeDir.startsWith(QLatin1String("relative")))
            runtime = runtimeDir;
        else if (!runtimeDir.isEmpty())
            runtime = m_home.filePath(runtimeDir);
        if (runtimeMode != 0) {
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(setMode(runtime, runtimeMode));
        }
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

        QString error;
        const QString path = SingleInstance::socketPathFor(
            m_home.filePath(QStringLiteral("data/lumidex.db")), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString folder = QFileInfo(path).path();
        // The expected folder is "lumidex" inside the runtime folder, or "sockets" inside the
        // cache location. Both lie under m_home.
        const QString expected =
            runtimeUsed ? QDir(runtime).filePath(QStringLiteral("lumidex"))
                        : QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                              .filePath(QStringLiteral("sockets"));
        QCOMPARE(folder, expected);
        QVERIFY(folder.startsWith(m_home.path()));
        const PathInfo info = pathInfo(folder);
        // Whichever folder is chosen must exist with mode 0700 and belong to the running user,
        // whether it was just made or already there.
        QVERIFY(info.exists);
        QCOMPARE(info.mode, 0700u);
        QCOMPARE(info.owner, uint(::getuid()));
        // The relative runtime path must not have been created relative to the working directory.
        QVERIFY(!QFile::exists(QStringLiteral("relative")));
    }

    void socketNameFollowsTheDatabase() {
        // Only a's folder is created; the link "alias" points at it. The socket name must be the
        // same when the database is reached through the link, and differ for a database in another
        // folder.
        const QString a = m_home.filePath(QStringLiteral("a/lumidex.db"));
        const QString b = m_home.filePath(QStringLiteral("b/lumidex.db"));
        QVERIFY(QDir().mkpath(QFileInfo(a).path()));
        QVERIFY(QFile::link(QFileInfo(a).path(), m_home.filePath(QStringLiteral("alias"))));
        const QString viaLink = m_home.filePath(QStringLiteral("alias/lumidex.db"));
        QCOMPARE(SingleInstance::socketPathFor(viaLink), SingleInstance::socketPathFor(a));
        QVERIFY(SingleInstance::socketPathFor(a) != SingleInstance::socketPathFor(b));
    }

    // An existing folder of our own is accepted even though it is open to others, and the check at
    // the end requires it to be at 0700 afterwards. A link (even to a 0700 folder), a regular
    // file, or a folder owned by another user is refused.
    void privateFolderIsMadeOrRefused_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new") << "none" << true;
        QTest::newRow("ours, open to others") << "folder 0755" << true;
        QTest::newRow("a link to a folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }
    void privateFolderIsMadeOrRefused() {
        QFETCH(QString, setup);
        QFETCH(bool, accepted);
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("parent/sockets"));
        // Only the parent is made here; each setup below then puts something, or nothing, at the
        // socket folder's own path.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (setup == QLatin1String("folder 0755")) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(setMode(path, 0755));
        } else if (setup == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(setMode(base.filePath(QStringLiteral("elsewhere")), 0700));
            QVERIFY(QFile::link(base.filePath(QStringLiteral("elsewhere")), path));
        } else if (setup == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("foreign")) {
            if (::getuid() != 0)
                QSKIP("handing a folder to another user needs root");
            QVERIFY(QDir().mkpath(path));
            QVERIFY(setMode(path, 0700));
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        }
        QString error;
        QCOMPARE(ensurePrivateFolder(path, &error), accepted);
        // An error message is expected exactly when the folder is refused.
        QCOMPARE(error.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(pathInfo(path).mode, 0700u);
    }

    void peerCredentialsComeFromTheKernel() {
        int pair[2];
        // Both ends of a socketpair belong to this process, so the kernel reports our own id as
        // the peer from either side.
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QCOMPARE(peerUserId(pair[0]), std::optional<uint>(uint(::getuid())));
        QVERIFY(peerIsThisUser(pair[1]));
        ::close(pair[0]);
        ::close(pair[1]);
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        // A pipe carries no peer credentials, so no id comes back and the peer is not taken as
        // this user. An invalid descriptor is refused the same way.
        QCOMPARE(peerUserId(pipe[0]), std::nullopt);
        QVERIFY(!peerIsThisUser(pipe[0]));
        ::close(pipe[0]);
        ::close(pipe[1]);
        QVERIFY(!peerIsThisUser(-1));
    }

    void messagesWaitForTheWindow() {
        QTemporaryDir folder;
        SingleInstance instance(folder.filePath(QStringLiteral("w.sock")));
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QLocalSocket client;
        client.connectToServer(instance.socketPath());
        QVERIFY(client.waitForConnected(1000));
        // The window answers "ok" as soon as the line arrives, before anything is emitted.
        client.write("lumidex://cards?id=early\n");
        QTRY_VERIFY(client.canReadLine());
        QCOMPARE(client.readLine(), QByteArray("ok\n"));
        // Gives the event loop time to emit, so a count of 0 shows the message is held rather than
        // merely not yet processed.
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);
        // deliver emits the held message before it returns, without its trailing newline.
        instance.deliver();
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("lumidex://cards?id=early"));
    }

    void aStaleSocketFileIsReplacedByTheHolder() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("w.sock"));
        // What a crashed window leaves: a socket file nobody listens on.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-initialisation leaves sun_path filled with zeros, so the copied path ends in a
        // terminator as long as it is shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(stale, 1), 0);
        ::close(stale);
        QVERIFY(pathInfo(path).exists);

        SingleInstance instance(path);
        QVERIFY(instance.listen());
        // deliver is called before any message arrives, so later messages are expected to be
        // emitted without a further call. An empty line still produces one signal.
        instance.deliver();
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(1000));
        client.write("\n");
        QTRY_COMPARE(received.count(), 1);
    }

    // The socket's folder and mode keep other users out; when they fail, the
    // window still talks only to its own user.
    void windowAnswersOnlyItsOwnUser_data() {
        // kNobody rows are skipped unless the test runs as root and this executable can run as
        // that user.
        QTest::addColumn<uint>("uid");
        QTest::addColumn<bool>("answered");
        QTest::newRow("same user") << uint(::getuid()) << true;
        QTest::newRow("another user") << kNobody << false;
    }
    void windowAnswersOnlyItsOwnUser() {
        QFETCH(uint, uid);
        QFETCH(bool, answered);
        if (uid != uint(::getuid()))
            requireOtherUser();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("w.sock"));
        SingleInstance instance(path);
        QVERIFY(instance.listen());
        instance.deliver();
        // Opening the folder and the socket to everyone means only the peer-credential check can
        // stop the other user.
        QVERIFY(setMode(folder.path(), 0755));
        QVERIFY(setMode(path, 0777));
        QSignalSpy received(&instance, &SingleInstance::messageReceived);

        QProcess client;
        // capturedLog collects the log while the client runs, with up to 20 seconds for it to
        // finish, so the refusal line can be looked for afterwards.
        QString log = test::capturedLog([&] {
            startAs(client, uid, {QStringLiteral("--send"), path, QStringLiteral("lumidex://x")});
            QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 20000);
        });
        // A refused client still exits 0; only its empty answer shows the refusal.
        QCOMPARE(client.exitCode(), 0);
        const QByteArray output = client.readAllStandardOutput().trimmed();
        QCOMPARE(output, answered ? QByteArray("answer:ok") : QByteArray("answer:"));
        QCOMPARE(received.count(), answered ? 1 : 0);
        const QString refusal = QStringLiteral("msg=\"hand-over from another user refused\" uid=") +
                                QString::number(uid);
        QCOMPARE(log.contains(refusal), !answered);
    }

    // A later start sends its link only to a window of its own user.
    void linkGoesOnlyToOurOwnUser_data() {
        // kNobody rows are skipped unless the test runs as root and this executable can run as
        // that user.
        QTest::addColumn<uint>("uid");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("same user") << uint(::getuid()) << true;
        QTest::newRow("another user") << kNobody << false;
    }
    void linkGoesOnlyToOurOwnUser() {
        QFETCH(uint, uid);
        QFETCH(bool, handedOver);
        if (uid != uint(::getuid()))
            requireOtherUser();
        QTemporaryDir folder;
        // The folder is opened to everyone so a far end running as another user can create its
        // socket file in it.
        QVERIFY(setMode(folder.path(), 0777));
        const QString path = folder.filePath(QStringLiteral("w.sock"));
        QProcess server;
        startAs(server, uid, {QStringLiteral("--serve"), path});
        // Connecting before "listening" is read could find no socket yet.
        QVERIFY(server.waitForReadyRead(20000));
        QCOMPARE(server.readLine(), QByteArray("listening\n"));

        SingleInstance later(path);
        // handOff must report Taken only when the window belongs to our user.
        QCOMPARE(later.handOff(QStringLiteral("lumidex://secret")) ==
                     SingleInstance::HandOff::Taken,
                 handedOver);
        QVERIFY(server.waitForFinished(20000));
        QCOMPARE(server.exitCode(), 0);
        // The far end exits 0 only after it got a connection. In the refused case it therefore
        // must still be connected to, but receive no message, and prints an empty "got:".
        QCOMPARE(server.readAllStandardOutput().trimmed(),
                 handedOver ? QByteArray("got:lumidex://secret") : QByteArray("got:"));
    }
};

int main(int argc, char** argv) {
    // Each helper mode needs its arguments after the first (path, then message for --send);
    // anything else runs the tests. --whoami prints the real user id without building a
    // QCoreApplication.
    if (argc >= 2 && qstrcmp(argv[1], "--whoami") == 0) {
        std::printf("%u\n", uint(::getuid()));
        return 0;
    }
    if (argc >= 3 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serveOnce(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 4 && qstrcmp(argv[1], "--send") == 0) {
        QCoreApplication app(argc, argv);
        return sendOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
