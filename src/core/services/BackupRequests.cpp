#include "core/services/BackupRequests.h"

namespace lumidex {

BackupRequests& BackupRequests::instance() {
    static BackupRequests requests;
    return requests;
}

void BackupRequests::request(const QString& reason) {
    emit instance().backupRequested(reason);
}

} // namespace lumidex
