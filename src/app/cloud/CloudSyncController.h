#pragma once

#include "core/webdav/Propfind.h"
#include "core/webdav/SyncStatus.h"
#include "core/webdav/WebdavSyncConfig.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace lumidex {

// The cloud-backup screen's state ("/cloud_sync"): the switch, the form, the
// connect button and the restore flow. Created with its screen; the work is
// the process-wide SyncService's.
class CloudSyncController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool syncEnable READ syncEnable WRITE setSyncEnable NOTIFY syncEnableChanged)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY syncStatusChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY formChanged)
    Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    // Shown under the host after a press found an account or password in it.
    Q_PROPERTY(QString hostError READ hostError NOTIFY formChanged)
    // Shown under a field after a press found it empty: "This field cant be empty".
    Q_PROPERTY(QString accountError READ accountError NOTIFY formChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
    // Where a password for an empty field would come from: "keychain",
    // "memory" (this run only, no keychain) or "" (none: it must be typed).
    Q_PROPERTY(QString passwordHeld READ passwordHeld NOTIFY formChanged)
    // Whether the connect button can be pressed; its text follows syncStatus.
    Q_PROPERTY(bool connectEnabled READ connectEnabled NOTIFY syncStatusChanged)
    // The restore flow: the list of copies, then "Restoring".
    Q_PROPERTY(bool choosingBackup READ choosingBackup NOTIFY restoreChanged)
    Q_PROPERTY(QVariantList backupFiles READ backupFiles NOTIFY restoreChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoreChanged)
    Q_PROPERTY(QString nutstoreHelpPage READ nutstoreHelpPage CONSTANT)
public:
    explicit CloudSyncController(QObject* parent = nullptr);

    bool syncEnable() const { return m_syncEnable; }
    void setSyncEnable(bool enabled);
    QString syncStatus() const { return syncStatusName(m_status); }
    QString host() const { return m_host; }
    QString account() const { return m_account; }
    QString password() const { return m_password; }
    // Editing a field makes the configuration unsaved again.
    void setHost(const QString& host);
    void setAccount(const QString& account);
    void setPassword(const QString& password);
    QString hostError() const { return m_hostError; }
    QString accountError() const { return m_accountError; }
    QString passwordError() const { return m_passwordError; }
    QString passwordHeld() const { return m_passwordHeld; }
    bool connectEnabled() const;
    bool choosingBackup() const { return m_choosing; }
    QVariantList backupFiles() const;
    bool restoring() const { return m_restoring; }
    static QString nutstoreHelpPage();

    // "Save and connect". A plain http:// host other than this machine asks
    // first: the password would cross the network readable. An empty
    // password field uses the password held (keychain or this run's).
    Q_INVOKABLE void saveAndConnect();
    // "Restore backup": lists the copies; choose or dismiss ends the choice.
    Q_INVOKABLE void restoreFromCloudSyncedFiles();
    Q_INVOKABLE void chooseBackup(int index);
    Q_INVOKABLE void dismissBackupChoice();

signals:
    void syncEnableChanged();
    void syncStatusChanged();
    void formChanged();
    void restoreChanged();
    // The form's fields give up the input focus.
    void unfocusForm();
    // For tests: a connection test or a restore has ended.
    void connectFinished(bool success);
    void restoreFinished(bool success);

private:
    void fieldEdited();
    void connectNow();
    void saveAndTest(const WebdavSyncConfig& config);
    void refreshPasswordHeld();

    bool m_syncEnable = false;
    // A connection test is running: its outcome, not a guess, sets the status.
    bool m_connecting = false;
    SyncStatus m_status = SyncStatus::unset;
    QString m_host;
    QString m_account;
    QString m_password;
    QString m_hostError;
    QString m_accountError;
    QString m_passwordError;
    QString m_passwordHeld;
    bool m_choosing = false;
    bool m_restoring = false;
    bool m_listing = false;
    QList<WebdavEntry> m_files;
};

} // namespace lumidex
