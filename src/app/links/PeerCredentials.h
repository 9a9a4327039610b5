#pragma once

#include <QtGlobal>

#include <optional>

namespace lumidex {

// The user id of the process at the other end of a connected local socket, as
// the kernel recorded it (SO_PEERCRED); none for anything else.
std::optional<uint> peerUserId(qintptr socketDescriptor);

// True only when that process runs as this process's user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace lumidex
