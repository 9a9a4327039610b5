#pragma once

#include "core/webdav/SyncStatus.h"

#include <QObject>
#include <QQmlEngine>

namespace lumidex {

// The cloud backup as the shell sees it: starts the service once per process
// (the application's start), turns its failures into toasts, and publishes
// the status for the settings drawer's suffix and the cloud-backup screen.
class CloudSyncState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "unset", "connected", "unconnected" or "syncing".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
public:
    static CloudSyncState& instance();
    static CloudSyncState* create(QQmlEngine*, QJSEngine*);

    // Sets the service up over the registered database the first time, then
    // connects when the feature is on (SyncService::init).
    void start();

    QString status() const { return syncStatusName(m_status); }
    bool failed() const { return m_status == SyncStatus::unconnected; }

signals:
    void statusChanged();

private:
    CloudSyncState();
    SyncStatus m_status = SyncStatus::unset;
    bool m_setUp = false;
};

} // namespace lumidex
