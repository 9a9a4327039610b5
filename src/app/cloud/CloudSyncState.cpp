#include "CloudSyncState.h"

#include "app/shell/QmlSingleton.h"
#include "app/shell/UiMessages.h"
#include "core/db/MyDatabase.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"
#include "core/webdav/SecretStore.h"
#include "core/webdav/SyncService.h"

namespace lumidex {

CloudSyncState::CloudSyncState() {
    SyncService& service = SyncService::instance();
    m_status = SyncService::getSyncStatus();
    connect(&service, &SyncService::syncStatusChanged, this, [this](SyncStatus status) {
        m_status = status;
        emit statusChanged();
    });
    connect(&service, &SyncService::failureAnnounced, this,
            [](const QString& messageKey) { UiMessages::instance().showError(messageKey); });
    connect(&service, &SyncService::keychainUnavailable, this, [] {
        UiMessages::instance().showInfo(
            QStringLiteral("No keychain on this system: the password is kept until the "
                           "application closes"),
            UiMessages::errorMs);
    });
    connect(&service, &SyncService::addressPasswordDropped, this, [] {
        UiMessages::instance().showInfo(
            QStringLiteral("The password was taken out of the server address; if the "
                           "connection fails, enter it in the password field"),
            UiMessages::errorMs);
    });
}

CloudSyncState& CloudSyncState::instance() {
    static CloudSyncState* state = new CloudSyncState;
    return *state;
}

CloudSyncState* CloudSyncState::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

void CloudSyncState::start() {
    if (!std::exchange(m_setUp, true)) {
        SyncService::setup(ServiceRegistry::instance().find<MyDatabase>(), getStorage(),
                           std::make_shared<KeychainSecretStore>());
    }
    SyncService::init();
}

} // namespace lumidex
