#pragma once

#include <QString>

namespace lumidex {

// Where the cloud backup stands. Not stored: after a start it is `unset`
// until the first connection attempt ends.
enum class SyncStatus {
    unset,       // not configured, edited, or switched off
    connected,   // the last connection, backup or restore succeeded
    unconnected, // the last connection, backup or restore failed
    syncing,     // an upload is running
};

QString syncStatusName(SyncStatus status);

} // namespace lumidex
