// lumidex-cli cloud configure/backup/list/restore as separate processes
// against Apache httpd with mod_dav.
#include "core/webdav/BackupNames.h"
#include "support/ApacheDav.h"
#include "support/CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

using Result = CliResult;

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
