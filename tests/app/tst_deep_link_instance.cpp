// Two starts of the real `lumidex` on one database: the second hands its
// link to the first and exits, and the first opens the card.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDeepLinkInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMIDEX_LOG"), QStringLiteral("1"));
        return env;
    }
    static bool waitForOutput(QProcess& process, QByteArray& out, QByteArray& err,
                              const QByteArray& wanted, bool inErr, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            err += process.readAllStandardError();
            if ((inErr ? err : out).contains(wanted))
                return true;
        }
        return false;
    }

private slots:
    void secondStartHandsItsLinkToTheFirst() {
        const QString db = QDir(m_home.filePath(QStringLiteral("data")))
                               .filePath(QStringLiteral("lumidex/lumidex.db"));
        QVERIFY(QDir().mkpath(QFileInfo(db).path()));
        QProcess cli;
        cli.start(QStringLiteral(LUMIDEX_CLI_PATH),
                  {QStringLiteral("--db"), db, QStringLiteral("init")});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 0);
        cli.start(QStringLiteral(LUMIDEX_CLI_PATH),
                  {QStringLiteral("--db"), db, QStringLiteral("add"), QStringLiteral("Linked card"),
                   QStringLiteral("text"), QStringLiteral("--json")});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonDocument added = QJsonDocument::fromJson(cli.readAllStandardOutput());
        const QString id = added.object().value(QStringLiteral("id")).toString();
        QVERIFY2(!id.isEmpty(), "no card id from the command line");

        QProcess first;
        first.setProcessEnvironment(environment());
        first.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        QVERIFY(first.waitForStarted());
        QByteArray out;
        QByteArray err;
        QVERIFY2(waitForOutput(first, out, err, "Initialize time:  ", false, 20000),
                 err.constData());
        QVERIFY2(waitForOutput(first, out, err, "no initial uri", true, 10000), err.constData());

        const QString link = QStringLiteral("lumidex://cards?id=") + id;
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(LUMIDEX_APP_PATH), {link});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It never built an interface of its own.
        QVERIFY(!second.readAllStandardOutput().contains("Initialize time:  "));

        QVERIFY2(waitForOutput(first, out, err, "link opens card", true, 10000), err.constData());
        QVERIFY(err.contains(("got uri: " + link).toUtf8()));
        QVERIFY(err.contains(("id=" + id).toUtf8()));

        // Without a link the second start only brings the first forward.
        QProcess third;
        third.setProcessEnvironment(environment());
        third.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        QVERIFY(third.waitForFinished(20000));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkInstance)
#include "tst_deep_link_instance.moc"
