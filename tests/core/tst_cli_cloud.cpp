// lumidex-cli cloud configure/backup/list/restore as separate processes
// against Apache httpd with mod_dav.
#include "core/storage/DatabaseLock.h"
#include "core/webdav/BackupNames.h"
#include "support/ApacheDav.h"
#include "support/CliRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace lumidex;
using namespace lumidex::test;

using Result = CliResult;

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestCliCloud : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ApacheDav m_apache;
    QString m_db;
    QByteArray m_everything; // all output of every run, searched for the password

    Result run(const QStringList& args, const QByteArray& input = {}) {
        CliOptions options;
        options.input = input;
        options.environment = {{"LUMIDEX_KEYCHAIN", "off"},
                               {"LUMIDEX_LOG", "1"},
                               {"LUMIDEX_WEBDAV_CONNECT_TIMEOUT_MS", "2000"},
                               {"LUMIDEX_WEBDAV_IDLE_TIMEOUT_MS", "2000"}};
        const Result result = runCli(m_dir.path(), args, options);
        m_everything += result.out.toUtf8() + result.err.toUtf8();
        return result;
    }
    QStringList titles() {
        const Result r = run({"list"});
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        return lines;
    }
    QStringList serverCopies() const {
        return QDir(m_apache.folder("basic") + "/lumidex").entryList(QDir::Files, QDir::Name);
    }
    QStringList configureArgs(const QString& url) const {
        return {"cloud", "configure", "--url", url, "--user", ApacheDav::kUser, "--password-stdin"};
    }

private slots:
    void initTestCase() {
        if (ApacheDav::binary().isEmpty())
            QSKIP("apache2 is not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(m_apache.start(), qPrintable(m_apache.error()));
        QCOMPARE(run({"init"}).code, 0);
        QCOMPARE(run({"add", "First", "one"}).code, 0);
    }

    void configureTestsTheConnection() {
        const QString url = m_apache.url("basic").toString();
        Result wrong = run(configureArgs(url), "wrong\n");
        QCOMPARE(wrong.code, 1);
        QVERIFY2(wrong.err.contains("Account or password is wrong"), qPrintable(wrong.err));

        Result plain = run(configureArgs("http://192.0.2.1/dav"), "x\n");
        QCOMPARE(plain.code, 2);
        QVERIFY(plain.err.contains("--allow-http"));

        Result ok =
            run(configureArgs(url) << "--no-keychain", QByteArray(ApacheDav::kPassword) + "\n");
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QVERIFY(ok.out.contains("connection succeeded"));
        QFile settings(m_dir.filePath("config/lumidex/lumidex.ini"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        QVERIFY(stored.contains("sync_config"));
        QVERIFY(!stored.contains(ApacheDav::kPassword));
    }

    // A password on the command line is in every process listing: neither
    // inside the address nor as an option of its own.
    void credentialsOnTheCommandLineAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString port = QString::number(m_apache.port());
        const QString password = QString::fromLatin1(ApacheDav::kPassword);
        const QString message = QStringLiteral("Put the account and password in their own fields");
        QTest::newRow("user and password in the address")
            << configureArgs("http://alice:" + password + "@127.0.0.1:" + port + "/basic/") << 1
            << message;
        QTest::newRow("user in the address")
            << configureArgs("http://alice@127.0.0.1:" + port + "/basic/") << 1 << message;
        QTest::newRow("no scheme")
            << configureArgs("alice:" + password + "@127.0.0.1:" + port + "/basic/") << 1
            << message;
        QTest::newRow("password option")
            << QStringList{"cloud",  "configure", "--url",      m_apache.url("basic").toString(),
                           "--user", "alice",     "--password", password}
            << 2 << "unknown option --password";
        QTest::newRow("password option with =")
            << QStringList{"cloud", "backup", "--password=" + password} << 2
            << "unknown option --password";
    }
    void credentialsOnTheCommandLineAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString settingsPath = m_dir.filePath("config/lumidex/lumidex.ini");
        const QByteArray before = fileHash(settingsPath);
        const Result r = run(args, QByteArray(ApacheDav::kPassword) + "\n");
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(!(r.out + r.err).contains(ApacheDav::kPassword), qPrintable(r.err));
        QCOMPARE(fileHash(settingsPath), before);
    }

    // From a terminal the password is asked for and not shown while typed.
    void passwordFromATerminalIsNotEchoed() {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        const auto closeMaster = qScopeGuard([master] { ::close(master); });
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QByteArray terminal = ptsname(master);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
        env.insert("LUMIDEX_KEYCHAIN", "off");
        cli.setProcessEnvironment(env);
        cli.setChildProcessModifier([terminal] {
            const int slave = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
            if (slave >= 0)
                ::dup2(slave, STDIN_FILENO);
        });
        cli.start(LUMIDEX_CLI_PATH, {"cloud", "list", "--password-stdin"});
        QVERIFY(cli.waitForStarted());
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        while (!err.contains("WebDAV password: ") && timer.elapsed() < 10000 &&
               cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
            err += cli.readAllStandardError();
        }
        const bool prompted = err.contains("WebDAV password: ");
        const QByteArray typed = QByteArray(ApacheDav::kPassword) + "\n";
        QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), typed.size());
        if (!cli.waitForFinished(20000)) {
            // Still reading to the end of input: end it, so the test can report.
            QCOMPARE(::write(master, "\x04", 1), 1);
            cli.waitForFinished(20000);
        }
        const QByteArray out = cli.readAllStandardOutput();
        err += cli.readAllStandardError();
        m_everything += out + err;
        QByteArray shown;
        fcntl(master, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
        QVERIFY2(prompted, err.constData());
        QVERIFY2(!shown.contains(ApacheDav::kPassword), shown.constData());
        // The server took it: the line arrived whole.
        QVERIFY2(cli.exitCode() == 0, err.constData());
    }

    void backupListAndRestore() {
        const QByteArray password = QByteArray(ApacheDav::kPassword) + "\n";
        // Without a keychain, every call must bring the password.
        Result none = run({"cloud", "backup"});
        QCOMPARE(none.code, 1);
        QVERIFY2(none.err.contains("Cloud backup failed"), qPrintable(none.err));
        QVERIFY(serverCopies().isEmpty());

        Result backup = run({"cloud", "backup", "--password-stdin"}, password);
        QVERIFY2(backup.code == 0, qPrintable(backup.err));
        QCOMPARE(serverCopies().size(), 1);
        const QString copy = serverCopies().first();
        QVERIFY(BackupNames::isOwnCopy(copy));

        Result listed = run({"cloud", "list", "--password-stdin"}, password);
        QCOMPARE(listed.code, 0);
        QVERIFY(listed.out.startsWith(copy + "\t"));

        QCOMPARE(run({"add", "Second", "two"}).code, 0);
        QCOMPARE(titles().size(), 2);
        Result unconfirmed = run({"cloud", "restore", copy, "--password-stdin"}, password);
        QCOMPARE(unconfirmed.code, 1);
        QCOMPARE(titles().size(), 2);
        Result missing = run(
            {"cloud", "restore", "lumidex_000000000000.db", "--yes", "--password-stdin"}, password);
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.err.contains("Cloud backup failed"));
        QCOMPARE(titles().size(), 2);
        Result restored = run({"cloud", "restore", copy, "--yes", "--password-stdin"}, password);
        QVERIFY2(restored.code == 0, qPrintable(restored.err));
        QCOMPARE(titles().size(), 1);
        // The state before each restore attempt was kept first.
        QCOMPARE(serverCopies().filter("_restore.db").size() >= 1, true);
    }

    void restoreUnderARunningWindow_data() {
        QTest::addColumn<bool>("force");
        QTest::newRow("no --force: refused") << false;
        QTest::newRow("--force: restored") << true;
    }
    void restoreUnderARunningWindow() {
        QFETCH(bool, force);
        const QByteArray password = QByteArray(ApacheDav::kPassword) + "\n";
        Result backup = run({"cloud", "backup", "--password-stdin"}, password);
        QVERIFY2(backup.code == 0, qPrintable(backup.err));
        const QString copy =
            serverCopies().filter(QRegularExpression("^lumidex_\\d{12}\\.db$")).last();
        QCOMPARE(run({"add", "After the copy", "x"}).code, 0);
        const QStringList before = titles();

        DatabaseLock window(m_dir.filePath("data/lumidex/lumidex.db"));
        QVERIFY(window.tryAcquire());
        QStringList args{"cloud", "restore", copy, "--yes", "--password-stdin"};
        if (force)
            args.append("--force");
        const int copiesBefore = int(serverCopies().size());
        Result r = run(args, password);
        if (!force) {
            QCOMPARE(r.code, 1);
            QVERIFY2(
                r.err.split('\n').contains(
                    "lumidex-cli: Lumidex is running on this database; close it or use --force"),
                qPrintable(r.err));
            QCOMPARE(titles(), before);
            // Refused before the server was asked: no safety copy uploaded.
            QCOMPARE(serverCopies().size(), copiesBefore);
        } else {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(titles().size(), before.size() - 1);
        }
    }

    void cleanupTestCase() {
        if (m_everything.isEmpty())
            return;
        QVERIFY(m_everything.contains("cloud backup failed")); // the log was on
        QVERIFY(!m_everything.contains(ApacheDav::kPassword));
        QVERIFY(!m_everything.toLower().contains("authorization"));
    }
};

QTEST_GUILESS_MAIN(TestCliCloud)
#include "tst_cli_cloud.moc"
