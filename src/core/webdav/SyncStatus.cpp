#include "SyncStatus.h"

namespace lumidex {

QString syncStatusName(SyncStatus status) {
    switch (status) {
    case SyncStatus::unset:
        return QStringLiteral("unset");
    case SyncStatus::connected:
        return QStringLiteral("connected");
    case SyncStatus::unconnected:
        return QStringLiteral("unconnected");
    case SyncStatus::syncing:
        return QStringLiteral("syncing");
    }
    return QStringLiteral("unset");
}

} // namespace lumidex
