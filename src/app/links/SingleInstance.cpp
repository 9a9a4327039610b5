#include "SingleInstance.h"

#include "HandOverClient.h"
#include "PeerCredentials.h"
#include "PrivateFolder.h"
#include "core/util/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <sys/un.h>

namespace lumidex {

namespace {

constexpr qint64 kMaxMessageBytes = 16 * 1024;
constexpr int kWatchIntervalMs = 1000;
constexpr int kRetryIntervalMs = 100;

// The holder and a later start must agree on the name whether or not the
// database file exists yet; its folder does, the lock file lives there.
QString databaseKey(const QString& databasePath) {
    const QFileInfo file(databasePath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

quint64 socketInode(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return 0;
    return quint64(info.st_ino);
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &SingleInstance::watchSocketFile);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPathFor(const QString& databasePath, QString* error) {
    const QString folder = handOverFolder(error);
    if (folder.isEmpty())
        return {};
    const QByteArray hash =
        QCryptographicHash::hash(databaseKey(databasePath).toUtf8(), QCryptographicHash::Sha256);
    const QString path =
        QDir(folder).filePath(QString::fromLatin1(hash.toHex().left(24)) + QStringLiteral(".sock"));
    if (QFile::encodeName(path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        if (error)
            *error = QStringLiteral("socket path too long");
        return {};
    }
    return path;
}

SingleInstance::HandOff SingleInstance::handOff(const QString& message, int timeoutMs,
                                                const std::function<bool()>& windowGone) const {
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray line = message.toUtf8();
    for (;;) {
        switch (handOverOnce(m_path, line, deadline)) {
        case HandOverAttempt::Taken:
            return HandOff::Taken;
        case HandOverAttempt::NoAnswer:
            return HandOff::NoAnswer;
        case HandOverAttempt::NoWindow:
            break;
        }
        if (windowGone && windowGone())
            return HandOff::WindowGone;
        if (deadline.hasExpired())
            return HandOff::NoAnswer;
        QThread::msleep(ulong(qMin<qint64>(kRetryIntervalMs, deadline.remainingTime())));
    }
}

bool SingleInstance::listen() {
    if (m_path.isEmpty())
        return false;
    const bool listening = openServer();
    m_watch.start();
    return listening;
}

bool SingleInstance::openServer() {
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Whatever is at the path is stale: the lock says no other window lives.
    QLocalServer::removeServer(m_path);
    QString error;
    if (!ensurePrivateFolder(QFileInfo(m_path).absolutePath(), &error) ||
        !m_server->listen(m_path)) {
        // Retried every second: said once until it works again.
        if (std::exchange(m_listening, false))
            logger().error(
                QStringLiteral("hand-over socket not listening"),
                {{"path", m_path}, {"error", error.isEmpty() ? m_server->errorString() : error}});
        m_inode = 0;
        return false;
    }
    m_inode = socketInode(m_path);
    m_listening = true;
    return true;
}

void SingleInstance::watchSocketFile() {
    // A cleaner or a user removed the file: later starts could not reach us.
    const quint64 inode = socketInode(m_path);
    if (inode != 0 && inode == m_inode)
        return;
    if (m_listening)
        logger().info(QStringLiteral("hand-over socket put back"), {{"path", m_path}});
    openServer();
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            const std::optional<uint> uid = peerUserId(socket->socketDescriptor());
            logger().error(QStringLiteral("hand-over from another user refused"),
                           {{"uid", uid ? QString::number(*uid) : QStringLiteral("unknown")}});
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A conversation outlives a server replaced under it.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            const QString message = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            received(message);
        });
    }
}

void SingleInstance::received(const QString& message) {
    if (m_delivering)
        emit messageReceived(message);
    else
        m_pending.append(message);
}

void SingleInstance::deliver() {
    m_delivering = true;
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& message : pending)
        emit messageReceived(message);
}

} // namespace lumidex
