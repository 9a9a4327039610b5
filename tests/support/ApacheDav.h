#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace lumidex::test {

// Apache httpd with mod_dav on 127.0.0.1, run by the test itself from a
// generated configuration in a private folder: "/basic/" asks for Basic
// authentication, "/digest/" for Digest, both for kUser/kPassword. Stopped
// with the object. As root (CI containers) the workers run as www-data,
// which gets the data folder; otherwise they run as the current user.
class ApacheDav {
public:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "Pa55-word-7319";

    ApacheDav() = default;
    ~ApacheDav() { stop(); }
    ApacheDav(const ApacheDav&) = delete;
    ApacheDav& operator=(const ApacheDav&) = delete;

    // The httpd binary, or empty when Apache is not installed.
    static QString binary() {
        for (const QString& candidate :
             {QStringLiteral("/usr/sbin/apache2"), QStringLiteral("/usr/sbin/httpd")}) {
            if (QFile::exists(candidate))
                return candidate;
        }
        QString found = QStandardPaths::findExecutable(QStringLiteral("apache2"));
        return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("httpd")) : found;
    }
    static QString modulesDir() {
        for (const QString& dir : {QStringLiteral("/usr/lib/apache2/modules"),
                                   QStringLiteral("/usr/lib64/httpd/modules"),
                                   QStringLiteral("/usr/lib/httpd/modules")}) {
            if (QFile::exists(dir + QStringLiteral("/mod_dav.so")))
                return dir;
        }
        return {};
    }

    bool start() {
        if (binary().isEmpty() || modulesDir().isEmpty()) {
            m_error = QStringLiteral("apache2 is not installed");
            return false;
        }
        const QString root = m_dir.path();
        m_port = freePort();
        QDir(root).mkpath(QStringLiteral("www/basic"));
        QDir(root).mkpath(QStringLiteral("www/digest"));
        QDir(root).mkpath(QStringLiteral("locks"));
        QDir(root).mkpath(QStringLiteral("logs"));
        writeFile(root + QStringLiteral("/basic.passwd"),
                  QByteArray(kUser) + ":{SHA}" +
                      QCryptographicHash::hash(kPassword, QCryptographicHash::Sha1).toBase64() +
                      "\n");
        const QByteArray realm = "lumidex-digest";
        writeFile(root + QStringLiteral("/digest.passwd"),
                  QByteArray(kUser) + ":" + realm + ":" +
                      QCryptographicHash::hash(QByteArray(kUser) + ":" + realm + ":" + kPassword,
                                               QCryptographicHash::Md5)
                          .toHex() +
                      "\n");
        QString userLines;
        if (geteuid() == 0) {
            // httpd refuses to serve as root: the workers become www-data.
            const passwd* user = getpwnam("www-data");
            const group* grp = getgrnam("www-data");
            if (!user || !grp) {
                m_error = QStringLiteral("running as root, but there is no www-data user");
                return false;
            }
            userLines = QStringLiteral("User www-data\nGroup www-data\n");
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
            for (const QString& dir : {QStringLiteral("www"), QStringLiteral("www/basic"),
                                       QStringLiteral("www/digest"), QStringLiteral("locks")})
                chown(QFile::encodeName(root + QLatin1Char('/') + dir).constData(), user->pw_uid,
                      grp->gr_gid);
            for (const QString& file :
                 {QStringLiteral("basic.passwd"), QStringLiteral("digest.passwd")})
                QFile::setPermissions(root + QLatin1Char('/') + file,
                                      QFile::ReadOwner | QFile::ReadOther);
        }
        const QString modules = modulesDir();
        QString conf;
        conf += QStringLiteral("ServerRoot \"%1\"\nServerName 127.0.0.1\nListen 127.0.0.1:%2\n")
                    .arg(root)
                    .arg(m_port);
        conf += QStringLiteral("PidFile \"%1/logs/httpd.pid\"\nErrorLog \"%1/logs/error.log\"\n"
                               "LogLevel warn\nTimeout 30\n")
                    .arg(root);
        for (const char* module : {"mpm_event", "authn_core", "authz_core", "authn_file",
                                   "authz_user", "auth_basic", "auth_digest", "dav", "dav_fs"}) {
            conf += QStringLiteral("LoadModule %1_module \"%2/mod_%1.so\"\n")
                        .arg(QString::fromLatin1(module), modules);
        }
        conf += userLines;
        conf += QStringLiteral("DavLockDB \"%1/locks/DavLock\"\nDocumentRoot \"%1/www\"\n"
                               "<Directory \"%1/www\">\n  Require all granted\n</Directory>\n")
                    .arg(root);
        conf += QStringLiteral("<Location /basic/>\n  Dav On\n  AuthType Basic\n"
                               "  AuthName \"lumidex\"\n  AuthUserFile \"%1/basic.passwd\"\n"
                               "  Require valid-user\n</Location>\n")
                    .arg(root);
        conf += QStringLiteral("<Location /digest/>\n  Dav On\n  AuthType Digest\n"
                               "  AuthName \"%2\"\n  AuthDigestProvider file\n"
                               "  AuthUserFile \"%1/digest.passwd\"\n  Require valid-user\n"
                               "</Location>\n")
                    .arg(root, QString::fromLatin1(realm));
        writeFile(root + QStringLiteral("/httpd.conf"), conf.toUtf8());

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A test that crashes takes its server with it.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(binary(), {QStringLiteral("-f"), root + QStringLiteral("/httpd.conf"),
                                   QStringLiteral("-DFOREGROUND")});
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("apache2 did not start: ") + m_process.errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (m_process.state() != QProcess::Running) {
                m_error = QStringLiteral("apache2 stopped: ") +
                          QString::fromUtf8(m_process.readAll()) + errorLog();
                return false;
            }
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            if (probe.waitForConnected(200))
                return true;
            QTest::qWait(50);
        }
        m_error = QStringLiteral("apache2 did not listen: ") + errorLog();
        return false;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "basic" or "digest": the location's URL and its folder on disk.
    QUrl url(const QString& location, quint16 port = 0) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1/%2/").arg(port ? port : m_port).arg(location));
    }
    QString folder(const QString& location) const {
        return m_dir.path() + QStringLiteral("/www/") + location;
    }
    QString errorLog() const {
        QFile log(m_dir.path() + QStringLiteral("/logs/error.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    static quint16 freePort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace lumidex::test
