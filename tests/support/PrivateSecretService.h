// A Secret Service of the test's own: a D-Bus session bus and
// gnome-keyring-daemon in a temporary folder, with an unlocked "login"
// keyring. Nothing of the user's session bus or keyrings is touched.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>

namespace lumidex::test {

class PrivateSecretService {
public:
    // start() writes this to gnome-keyring-daemon's standard input, so it becomes the password of
    // the "login" keyring created in the temporary folder.
    static constexpr const char* kKeyringPassword = "keyring-unlock-4711";

    PrivateSecretService() = default;
    // Stopping both children here means a test that returns early still leaves no daemon behind.
    // Copying is deleted because two objects would otherwise end the same processes and share one
    // folder.
    ~PrivateSecretService() { stop(); }
    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    // Empty when everything needed is installed, else what is missing.
    static QString missing() {
        QStringList absent;
        // Each program is looked up on PATH, and the result lists only the absent ones separated
        // by spaces. For example, it returns "dbus-send gnome-keyring-daemon" when only
        // dbus-daemon is found.
        for (const char* program : {"dbus-daemon", "dbus-send", "gnome-keyring-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                absent.append(QString::fromLatin1(program));
        }
        return absent.join(QLatin1Char(' '));
    }

    // Returns true once org.freedesktop.secrets has an owner on the private bus. On failure,
    // error() says why, and fail() has already stopped whatever was started. The bus must come
    // first because the keyring's environment needs the bus address.
    bool start() {
        if (const QString absent = missing(); !absent.isEmpty()) {
            m_error = absent + QStringLiteral(" not installed");
            return false;
        }
        // The data, config, cache and run folders all vanish with m_dir when this object is
        // destroyed.
        const QString root = m_dir.path();
        for (const char* sub : {"data", "config", "cache", "run"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        // The runtime folder gets owner-only permissions, mode 0700.
        QFile::setPermissions(root + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No service folders: nothing is started on demand behind the test's back.
        QFile config(root + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the bus configuration"));
        // The bus listens on a socket named "bus" inside the temporary folder. Its policy lets any
        // client own any name and send anywhere, so the keyring daemon can claim its name with no
        // further rules.
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                    "Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                    "busconfig.dtd\">\n<busconfig>\n  <type>session</type>\n"
                                    "  <listen>unix:path=%1/bus</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                                    "  </policy>\n</busconfig>\n")
                         .arg(root)
                         .toUtf8());
        config.close();

        // PR_SET_PDEATHSIG makes the kernel send SIGTERM to the daemon if the test process dies
        // without reaching stop().
        m_bus.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000))
            return fail(QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString());
        QElapsedTimer timer;
        timer.start();
        // With --print-address=1 the address arrives as one line on standard output. This loop
        // waits up to 10 seconds, in 200 ms slices, for that full line.
        while (!m_bus.canReadLine() && timer.elapsed() < 10000)
            m_bus.waitForReadyRead(200);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return fail(QStringLiteral("dbus-daemon printed no address: ") +
                        QString::fromUtf8(m_bus.readAllStandardError()));

        // The keyring daemon gets the private bus address and the temporary HOME and XDG folders,
        // so its keyrings are stored there.
        QProcessEnvironment env = environment();
        m_keyring.setProcessEnvironment(env);
        // With merged channels, readAll() in the failure messages also shows the daemon's error
        // output.
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        m_keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // --unlock reads the keyring's password from standard input and
        // creates the "login" keyring with it the first time.
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(5000))
            return fail(QStringLiteral("gnome-keyring-daemon did not start: ") +
                        m_keyring.errorString());
        m_keyring.write(kKeyringPassword);
        // Closing standard input marks the end of the password.
        m_keyring.closeWriteChannel();
        timer.restart();
        // Polls every 100 ms for up to 10 seconds while QTest::qWait keeps the event loop running.
        // A daemon that exits early fails at once instead of after the full wait.
        while (timer.elapsed() < 10000) {
            if (m_keyring.state() != QProcess::Running)
                return fail(QStringLiteral("gnome-keyring-daemon stopped: ") +
                            QString::fromUtf8(m_keyring.readAll()));
            if (nameHasOwner(QStringLiteral("org.freedesktop.secrets")))
                return true;
            QTest::qWait(100);
        }
        return fail(QStringLiteral("the Secret Service never appeared on the bus: ") +
                    QString::fromUtf8(m_keyring.readAll()));
    }

    // The keyring daemon goes away; the bus stays, so a client finds nobody.
    void stopKeyring() { end(m_keyring); }
    // The keyring stops before the bus it is registered on. end() skips processes that are not
    // running, so fail() and the destructor may both call stop().
    void stop() {
        end(m_keyring);
        end(m_bus);
    }

    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // For programs that talk to this service (secret-tool, the keyring).
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = m_dir.path();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        return env;
    }

    bool nameHasOwner(const QString& name) const {
        QProcess send;
        send.setProcessEnvironment(environment());
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:") + name});
        // Counts as true only when dbus-send exits with 0 within 5 seconds and prints "boolean
        // true". A missing bus, an error reply or a timeout all yield false.
        return send.waitForFinished(5000) && send.exitCode() == 0 &&
               send.readAllStandardOutput().contains("boolean true");
    }

private:
    bool fail(const QString& error) {
        m_error = error;
        stop();
        return false;
    }
    static void end(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        // terminate() sends SIGTERM. A process still alive after 5 seconds gets SIGKILL and 2 more
        // seconds to finish.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_error;
};

} // namespace lumidex::test
