#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace lumidex {

std::optional<uint> peerUserId(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return std::nullopt;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return uint(credentials.uid);
}

bool peerIsThisUser(qintptr socketDescriptor) {
    const std::optional<uint> uid = peerUserId(socketDescriptor);
    return uid && *uid == uint(::getuid());
}

} // namespace lumidex
