// The `lumidex` executable itself: the start-up line, and the window size
// remembered across starts.
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each slot starts the built executable as a child process, with data and config homes inside a
// temporary folder, so the run reads only the settings seeded below.
class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void printsTheStartupLineAndRestoresTheWindowSize() {
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        {
            // This path sits under the folder passed as XDG_CONFIG_HOME below. The sizes are
            // stored as strings.
            QSettings settings(QDir(config).filePath(QStringLiteral("lumidex/lumidex.ini")),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("window_size_width"), QStringLiteral("640"));
            settings.setValue(QStringLiteral("window_size_height"), QStringLiteral("480"));
        }
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // The offscreen platform lets the child create its window without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMIDEX_LOG"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(LUMIDEX_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        QByteArray out;
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        // Polls in 200 ms steps, for at most 20 s, so that output arriving over several reads
        // builds up. Standard error is drained as well, so lines printed now are kept for the
        // window-size check.
        while (!out.contains("Initialize time:  ") && timer.elapsed() < 20000) {
            app.waitForReadyRead(200);
            out += app.readAllStandardOutput();
            err += app.readAllStandardError();
        }
        // Two spaces after the colon, then hours, two-digit minutes and seconds, six fractional
        // digits and a newline. For example "Initialize time:  0:00:01.234567\n".
        const QRegularExpression line(QStringLiteral("Initialize time:  \\d+:\\d\\d:\\d\\d\\.\\d{6}\n"));
        QVERIFY2(line.match(QString::fromUtf8(out)).hasMatch(), out.constData());
        // The stored size is read back for the window.
        timer.restart();
        // `err` already holds everything read in the first loop, so a size line printed early
        // still counts.
        while (!err.contains("Window size, width: 640 height: 480") && timer.elapsed() < 5000) {
            app.waitForReadyRead(200);
            err += app.readAllStandardError();
        }
        QVERIFY2(err.contains("Window size, width: 640 height: 480"), err.constData());
        // Half a second later the process must still be running, not exited just after start-up.
        QTest::qWait(500);
        QCOMPARE(app.state(), QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }
};

// The test process itself needs no GUI; only the child shows a window.
QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
