#include "HandOverClient.h"

#include "PeerCredentials.h"
#include "core/util/Logger.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumidex {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// False when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

HandOverAttempt handOverOnce(const QString& path, const QByteArray& line,
                             const QDeadlineTimer& deadline) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return HandOverAttempt::NoWindow;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));

    // Non-blocking: a stopped window's full backlog must not hold this start.
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0 ||
        ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return HandOverAttempt::NoWindow;
    // Our folder is private; this only guards against a mistake in it.
    if (!peerIsThisUser(socket.fd)) {
        logger().error(QStringLiteral("hand-over socket of another user"), {{"path", path}});
        return HandOverAttempt::NoAnswer;
    }

    const QByteArray message = line + '\n';
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t n = ::send(socket.fd, message.constData() + sent,
                                 size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n >= 0)
            sent += n;
        else if ((errno != EAGAIN && errno != EINTR) || !waitFor(socket.fd, POLLOUT, deadline))
            return HandOverAttempt::NoAnswer;
    }
    // The answer tells that the window has the message.
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!waitFor(socket.fd, POLLIN, deadline))
            return HandOverAttempt::NoAnswer;
        char buffer[64];
        const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return HandOverAttempt::NoAnswer;
        if (n > 0)
            answer.append(buffer, n);
    }
    return answer.left(answer.indexOf('\n')) == "ok" ? HandOverAttempt::Taken
                                                     : HandOverAttempt::NoAnswer;
}

} // namespace lumidex
