#pragma once

#include "Propfind.h"
#include "SyncStatus.h"
#include "WebdavSyncConfig.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace lumidex {

class KeyValueStore;
class MyDatabase;
class SecretStore;
class WebdavClient;

// The WebDAV cloud backup: rotating copies of the database in the folder
// "lumidex" on the user's server, and restores from them. Process-wide; the
// application and the command line call setup() once. Backups are started
// without waiting; one upload runs at a time, and saves during an upload
// schedule exactly one more. Failures are logged and announced once through
// failureAnnounced (a toast in the application, a line in the command line).
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeptCopies = 25;
    static constexpr qint64 kTemporaryGraceSeconds = 15 * 60;

    static SyncService& instance();
    // The database to back up and restore, the key/value store of
    // "sync_config", "sync_enable" and "sync_latest_timestamp", and where the
    // password lives. Calling it again starts over without a client (tests).
    // A stored address with an account or password in it (older versions)
    // is rewritten without them: the account moves to its own field when
    // that is empty, a password is dropped (addressPasswordDropped).
    static void setup(MyDatabase& db, KeyValueStore& store, std::shared_ptr<SecretStore> secrets);

    // Connects once per process when the feature is on and configured.
    static QFuture<void> init();
    static bool isSyncEnable();
    static void setSyncEnable(bool enabled);
    // As stored: the password is empty unless an older configuration held it.
    static std::optional<WebdavSyncConfig> loadConfig();
    // Stores the configuration (the password into the keychain), then tests
    // it with a new client. Fails with UnAuthorizedException,
    // ConnectFailedException or UnknownException.
    static QFuture<void> saveConfigAndTest(const WebdavSyncConfig& config);
    // Like saveConfigAndTest, but the password stays out of the keychain and
    // is kept for this run only (the command line's --no-keychain).
    static QFuture<void> saveConfigAndTestWithoutKeychain(const WebdavSyncConfig& config);
    // A password for this run, ahead of the keychain (--password-stdin).
    static void usePasswordForThisRun(const QString& password);
    // A password is kept in memory for this run (none in the keychain).
    static bool passwordKeptForThisRun();
    // The password the next connection would use: this run's, else the
    // keychain's. Empty when there is none or the keychain does not work
    // (which is said once, keychainUnavailable). Never fails.
    static QFuture<std::optional<QString>> heldPassword();

    static SyncStatus getSyncStatus();
    static void setSyncStatus(SyncStatus status);

    // One backup with rotation, if the feature is on and a client exists.
    // The future ends when this and any follow-up upload are done; failures
    // are announced, never thrown.
    // True when it succeeded (false also when nothing was to be done).
    static QFuture<bool> backupDatabaseIfEnable();
    // As backupDatabaseIfEnable, but builds the client from the stored
    // settings when none exists, whether or not the feature is on (the
    // command line).
    static QFuture<bool> backupNow();
    // The ".db" files of the folder, newest name first. Throws on failure.
    static QFuture<QList<WebdavEntry>> listBackupFiles();
    // Keeps the current database as a "_restore" copy, then restores the
    // given copy. False on failure, which is announced.
    static QFuture<bool> restoreBackupFile(const WebdavEntry& file);

    static qint64 latestSyncUnixTimestamp();
    static void updateLatestSyncUnixTimestamp(qint64 milliseconds);
    // The copy was made by another device after this one last uploaded.
    static bool isNewerThanLastUpload(const WebdavEntry& file);
    // The names rotation deletes from a listing, oldest first: this
    // application's temporary uploads older than the grace period, and its
    // oldest copies beyond kKeptCopies, never `keep` (this run's upload).
    static QStringList namesToDelete(const PropfindListing& listing, const QString& keep,
                                     const QDateTime& now);

    static bool hasClient();
    static bool uploading();
    // The clock that names uploads; tests step it instead of waiting for
    // the next second. Empty: the system clock.
    static void setClockForTesting(std::function<QDateTime()> clock);

signals:
    void syncStatusChanged(lumidex::SyncStatus status);
    // A translation key for the user; exactly one per failed operation.
    void failureAnnounced(const QString& messageKey);
    // Said once per run when the keychain cannot hold the password.
    void keychainUnavailable();
    // The stored address held a password, now dropped: it has to be given
    // again in its own field.
    void addressPasswordDropped();
    void uploadStarted();
    void uploadFinished();

private:
    SyncService() = default;

    QFuture<QString> upload(const std::shared_ptr<WebdavClient>& client, bool forRestore);
    QFuture<void> rotate(const std::shared_ptr<WebdavClient>& client, const QString& keep);
    QFuture<bool> runBackupJob(const std::shared_ptr<WebdavClient>& client);
    QFuture<bool> queueBackup(bool buildClient);
    void enqueue(std::function<QFuture<void>()> job);
    void startNextJob();
    QFuture<WebdavSyncConfig> configWithPassword();
    QFuture<std::shared_ptr<WebdavClient>> ensureClient();
    QFuture<void> storeConfig(const WebdavSyncConfig& config, bool useKeychain);
    QFuture<void> testConnection(const WebdavSyncConfig& config);
    std::shared_ptr<WebdavClient> makeClient(const WebdavSyncConfig& config);
    void announce(const QString& messageKey, const QString& operation, const QString& error);
    void sayKeychainUnavailableOnce(const QString& error);
    void removeCredentialsFromStoredAddress();

    MyDatabase* m_db = nullptr;
    KeyValueStore* m_store = nullptr;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<WebdavClient> m_client;
    SyncStatus m_status = SyncStatus::unset;
    qint64 m_latest = 0;
    std::optional<QString> m_runPassword;
    bool m_keychainReported = false;
    std::optional<QFuture<void>> m_initRunning;
    std::function<QDateTime()> m_clock;

    // One upload at a time: jobs wait their turn, and a backup asked for
    // while another waits to start is that same backup.
    bool m_busy = false;
    QList<std::function<QFuture<void>()>> m_pending;
    std::optional<QFuture<bool>> m_queuedBackup;
};

} // namespace lumidex

Q_DECLARE_METATYPE(lumidex::SyncStatus)
