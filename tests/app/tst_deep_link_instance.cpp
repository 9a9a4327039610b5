// Starts of the real `lumidex` on one database: a later start hands its link
// to the window and exits, never building a second window, also when the
// window is stopped or its socket file went away.
#include "core/storage/DatabaseLock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

class TestDeepLinkInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMIDEX_LOG"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return env;
    }
    // The window's hand-over sockets.
    QStringList sockets() const {
        return QDir(m_runtime.filePath(QStringLiteral("lumidex")))
            .entryList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Starts a window and waits until it is up and handled its launch link.
    bool startWindow(QProcess& window, QByteArray& out, QByteArray& err) const {
        window.setProcessEnvironment(environment());
        window.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        return window.waitForStarted() &&
               waitForOutput(window, out, err, "Initialize time:  ", false, 20000) &&
               waitForOutput(window, out, err, "no initial uri", true, 10000);
    }
    struct Ended {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Ended runSecondStart(const QStringList& arguments = {}) const {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(LUMIDEX_APP_PATH), arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            second.waitForFinished();
            return {};
        }
        if (second.exitStatus() != QProcess::NormalExit)
            return {};
        return {second.exitCode(), second.readAllStandardOutput(), second.readAllStandardError()};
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
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(m_runtime.isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700), 0);
    }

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
        // Nor any other step of a start: nothing logged at all.
        QCOMPARE(second.readAllStandardError(), QByteArray());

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

    void secondStartBesideAStoppedWindowSaysSoAndEnds() {
        QProcess first;
        QByteArray out;
        QByteArray err;
        QVERIFY2(startWindow(first, out, err), err.constData());
        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);

        QElapsedTimer timer;
        timer.start();
        const Ended second = runSecondStart({QStringLiteral("lumidex://cards?id=x")});
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        qInfo("second start ended after %lld ms", elapsed);
        QCOMPARE(second.exitCode, 1);
        // Nothing of a start-up: no window, no services, only the message.
        QCOMPARE(second.out, QByteArray());
        QCOMPARE(second.err, QByteArray("Lumidex is already running but not responding\n"));

        // The window goes on and answers again.
        QCOMPARE(runSecondStart().exitCode, 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    void theWindowsSocketComesBackAfterRemovalAndAfterACrash() {
        QProcess first;
        QByteArray out;
        QByteArray err;
        QVERIFY2(startWindow(first, out, err), err.constData());
        // In a private folder of the user's runtime folder.
        const QString folder = m_runtime.filePath(QStringLiteral("lumidex"));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QCOMPARE(sockets().size(), 1);

        // A cleaner removes the file: the window puts it back and still takes
        // the hand-over, and the later start never takes the name over.
        const QString socket = QDir(folder).filePath(sockets().first());
        QVERIFY(QFile::remove(socket));
        Ended second = runSecondStart();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out + second.err, QByteArray());
        QVERIFY(QFileInfo::exists(socket));

        // A crash leaves the socket file; the next window replaces it.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(socket));
        QProcess next;
        out.clear();
        err.clear();
        QVERIFY2(startWindow(next, out, err), err.constData());
        second = runSecondStart();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out + second.err, QByteArray());
        QCOMPARE(next.state(), QProcess::Running);
        next.terminate();
        QVERIFY(next.waitForFinished(10000));
    }

    // A window that is closing holds the lock a little longer than its socket.
    void aStartBesideAnEndingWindowBecomesTheWindow() {
        const QString db = m_home.filePath(QStringLiteral("data/lumidex/lumidex.db"));
        QVERIFY(QDir().mkpath(QFileInfo(db).path()));
        lumidex::DatabaseLock ending(db);
        QVERIFY(ending.tryAcquire());
        QProcess start;
        start.setProcessEnvironment(environment());
        start.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        QVERIFY(start.waitForStarted());
        QByteArray out;
        QByteArray err;
        // Nothing starts while the lock is held.
        QVERIFY2(!waitForOutput(start, out, err, "Initialize time:  ", false, 1000),
                 out.constData());
        QCOMPARE(start.state(), QProcess::Running);
        ending.release();
        QVERIFY2(waitForOutput(start, out, err, "Initialize time:  ", false, 20000),
                 err.constData());
        QVERIFY2(waitForOutput(start, out, err, "no initial uri", true, 10000), err.constData());
        QCOMPARE(runSecondStart().exitCode, 0);
        start.terminate();
        QVERIFY(start.waitForFinished(10000));
    }

    void aStartThatCannotLockTheDatabaseSaysWhy() {
        // The data folder's parent is a regular file: also root cannot make it.
        QTemporaryDir other;
        const QString blocked = other.filePath(QStringLiteral("file"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), blocked);
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        QVERIFY(start.waitForFinished(20000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
        QCOMPARE(start.readAllStandardOutput(), QByteArray());
        QVERIFY(start.readAllStandardError().startsWith("Lumidex cannot lock its database: "));
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkInstance)
#include "tst_deep_link_instance.moc"
