#include "SyncService.h"

#include "BackupNames.h"
#include "SecretStore.h"
#include "SyncExceptions.h"
#include "WebdavClient.h"
#include "core/db/MyDatabase.h"
#include "core/services/BackupRequests.h"
#include "core/services/DatabaseService.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"
#include "core/util/Timestamp.h"
#include "core/util/Urls.h"

#include <algorithm>

namespace lumidex {

namespace {

const QString kConfigKey = QStringLiteral("sync_config");
const QString kEnableKey = QStringLiteral("sync_enable");
const QString kLatestKey = QStringLiteral("sync_latest_timestamp");
const QString kPasswordKey = QStringLiteral("webdav_password");

} // namespace

SyncService& SyncService::instance() {
    static SyncService* service = [] {
        auto* created = new SyncService;
        // Saves and modified projects ask for a backup; nobody waits for it.
        connect(&BackupRequests::instance(), &BackupRequests::backupRequested, created,
                [](const QString& reason) {
                    logger().debug(QStringLiteral("backup requested"), {{"reason", reason}});
                    if (instance().m_db)
                        backupDatabaseIfEnable();
                });
        return created;
    }();
    return *service;
}

void SyncService::setup(MyDatabase& db, KeyValueStore& store,
                        std::shared_ptr<SecretStore> secrets) {
    SyncService& s = instance();
    s.m_db = &db;
    s.m_store = &store;
    s.m_secrets = std::move(secrets);
    s.m_client.reset();
    s.m_runPassword.reset();
    s.m_keychainReported = false;
    s.m_initRunning.reset();
    s.m_latest = store.readInt(kLatestKey).value_or(0);
    s.setSyncStatus(SyncStatus::unset);
    s.removeCredentialsFromStoredAddress();
}

void SyncService::removeCredentialsFromStoredAddress() {
    std::optional<WebdavSyncConfig> config = loadConfig();
    if (!config)
        return;
    const AddressCredentials split = splitAddressCredentials(config->webdavHost);
    if (!split.hadUserInfo)
        return;
    config->webdavHost = split.address;
    if (config->webdavAccount.trimmed().isEmpty())
        config->webdavAccount = split.user;
    m_store->write(kConfigKey, config->toJson());
    m_store->sync();
    logger().info(
        QStringLiteral("account removed from the stored server address"),
        {{"password", split.hadPassword ? QStringLiteral("dropped") : QStringLiteral("none")}});
    if (split.hadPassword)
        emit addressPasswordDropped();
}

bool SyncService::isSyncEnable() {
    const SyncService& s = instance();
    return s.m_store && s.m_store->readBool(kEnableKey).value_or(false);
}

void SyncService::setSyncEnable(bool enabled) {
    SyncService& s = instance();
    if (!enabled)
        s.setSyncStatus(SyncStatus::unset);
    if (s.m_store)
        s.m_store->write(kEnableKey, enabled);
}

std::optional<WebdavSyncConfig> SyncService::loadConfig() {
    const SyncService& s = instance();
    if (!s.m_store)
        return std::nullopt;
    const std::optional<QJsonObject> json = s.m_store->readJson(kConfigKey);
    return json ? WebdavSyncConfig::fromJson(*json) : std::nullopt;
}

SyncStatus SyncService::getSyncStatus() {
    return instance().m_status;
}

void SyncService::setSyncStatus(SyncStatus status) {
    SyncService& s = instance();
    if (s.m_status == status)
        return;
    s.m_status = status;
    emit s.syncStatusChanged(status);
}

qint64 SyncService::latestSyncUnixTimestamp() {
    return instance().m_latest;
}

void SyncService::updateLatestSyncUnixTimestamp(qint64 milliseconds) {
    SyncService& s = instance();
    s.m_latest = milliseconds;
    if (s.m_store)
        s.m_store->write(kLatestKey, milliseconds);
}

bool SyncService::hasClient() {
    return bool(instance().m_client);
}

bool SyncService::uploading() {
    return instance().m_busy;
}

void SyncService::setClockForTesting(std::function<QDateTime()> clock) {
    instance().m_clock = std::move(clock);
}

void SyncService::usePasswordForThisRun(const QString& password) {
    instance().m_runPassword = password;
}

bool SyncService::passwordKeptForThisRun() {
    return instance().m_runPassword.has_value();
}

QFuture<std::optional<QString>> SyncService::heldPassword() {
    SyncService& s = instance();
    if (s.m_runPassword)
        return QtFuture::makeReadyFuture(std::optional<QString>(*s.m_runPassword));
    if (!s.m_secrets)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    return s.m_secrets->read(kPasswordKey).then(&s, [&s](QFuture<std::optional<QString>> read) {
        try {
            return read.result();
        } catch (...) {
            s.sayKeychainUnavailableOnce(errorText(std::current_exception()));
        }
        return std::optional<QString>();
    });
}

void SyncService::announce(const QString& messageKey, const QString& operation,
                           const QString& error) {
    logger().error(QStringLiteral("cloud backup failed"),
                   {{"operation", operation}, {"error", error}});
    emit failureAnnounced(messageKey);
}

void SyncService::sayKeychainUnavailableOnce(const QString& error) {
    logger().error(QStringLiteral("keychain unavailable"), {{"error", error}});
    if (std::exchange(m_keychainReported, true))
        return;
    emit keychainUnavailable();
}

std::shared_ptr<WebdavClient> SyncService::makeClient(const WebdavSyncConfig& config) {
    // Deleted later: a reply of the old client may still be finishing.
    return std::shared_ptr<WebdavClient>(
        new WebdavClient(config.realWebdavHost(), config.webdavAccount, config.webdavPassword),
        [](WebdavClient* client) { client->deleteLater(); });
}

QFuture<WebdavSyncConfig> SyncService::configWithPassword() {
    std::optional<WebdavSyncConfig> config = loadConfig();
    if (!config)
        return failedFuture<WebdavSyncConfig>(QStringLiteral("the cloud backup is not configured"));
    if (m_runPassword) {
        config->webdavPassword = *m_runPassword;
        return QtFuture::makeReadyFuture(*config);
    }
    if (!config->webdavPassword.isEmpty()) {
        // An older configuration kept the password in the settings file: it
        // moves to the keychain and leaves the file once the keychain has it.
        const WebdavSyncConfig stored = *config;
        return m_secrets->write(kPasswordKey, stored.webdavPassword)
            .then(this, [this, stored](QFuture<void> written) {
                const QString error = failureOf(written);
                if (!error.isEmpty()) {
                    sayKeychainUnavailableOnce(error);
                    return stored;
                }
                WebdavSyncConfig blanked = stored;
                blanked.webdavPassword.clear();
                m_store->write(kConfigKey, blanked.toJson());
                logger().info(QStringLiteral("password moved to the keychain"));
                return stored;
            });
    }
    const WebdavSyncConfig found = *config;
    return m_secrets->read(kPasswordKey)
        .then(this, [this, found](QFuture<std::optional<QString>> read) {
            std::optional<QString> password;
            try {
                password = read.result();
            } catch (...) {
                sayKeychainUnavailableOnce(errorText(std::current_exception()));
                throw std::runtime_error("no password: the keychain is not available");
            }
            if (!password)
                throw std::runtime_error("no password stored for the cloud backup");
            WebdavSyncConfig complete = found;
            complete.webdavPassword = *password;
            return complete;
        });
}

QFuture<std::shared_ptr<WebdavClient>> SyncService::ensureClient() {
    if (m_client)
        return QtFuture::makeReadyFuture(m_client);
    return configWithPassword().then(this, [this](const WebdavSyncConfig& config) {
        if (!m_client)
            m_client = makeClient(config);
        return m_client;
    });
}

QFuture<void> SyncService::init() {
    SyncService& s = instance();
    if (!isSyncEnable() || s.m_client || !loadConfig())
        return QtFuture::makeReadyFuture();
    if (s.m_initRunning)
        return *s.m_initRunning;
    QFuture<void> done =
        s.ensureClient()
            .then(&s,
                  [&s](const std::shared_ptr<WebdavClient>& client) {
                      return client->ping().then(&s, [client] { return client->mkdir(); }).unwrap();
                  })
            .unwrap()
            .then(&s, [&s](QFuture<void> connected) {
                s.m_initRunning.reset();
                const QString error = failureOf(connected);
                if (!error.isEmpty()) {
                    setSyncStatus(SyncStatus::unconnected);
                    s.announce(QStringLiteral("Failed to connect cloud backup service"),
                               QStringLiteral("connect"), error);
                    return;
                }
                setSyncStatus(SyncStatus::connected);
                s.m_latest = s.m_store->readInt(kLatestKey).value_or(0);
            });
    if (!done.isFinished())
        s.m_initRunning = done;
    return done;
}

QFuture<void> SyncService::storeConfig(const WebdavSyncConfig& config, bool useKeychain) {
    WebdavSyncConfig stored = config;
    stored.webdavPassword.clear();
    m_store->write(kConfigKey, stored.toJson());
    m_store->sync();
    m_runPassword.reset();
    if (!useKeychain) {
        m_runPassword = config.webdavPassword;
        // A password kept earlier must not outlive the choice to keep none.
        return m_secrets->remove(kPasswordKey).then(this, [](QFuture<void> removed) {
            failureOf(removed);
        });
    }
    const QString password = config.webdavPassword;
    return m_secrets->write(kPasswordKey, password)
        .then(this, [this, password](QFuture<void> written) {
            const QString error = failureOf(written);
            if (error.isEmpty())
                return;
            m_runPassword = password;
            sayKeychainUnavailableOnce(error);
        });
}

QFuture<void> SyncService::testConnection(const WebdavSyncConfig& config) {
    auto client = makeClient(config);
    m_client = client;
    return client->ping()
        .then(this, [client] { return client->mkdir(); })
        .unwrap()
        .then(this, [this](QFuture<void> tested) {
            try {
                tested.waitForFinished();
            } catch (const WebdavError& error) {
                logger().error(QStringLiteral("connection test failed"),
                               {{"error", QString::fromUtf8(error.what())}});
                setSyncStatus(SyncStatus::unconnected);
                if (!error.hasResponse())
                    throw ConnectFailedException();
                if (error.status() == 401)
                    throw UnAuthorizedException();
                throw UnknownException(QString::fromUtf8(error.what()));
            } catch (const MalformedAnswerException& error) {
                logger().error(QStringLiteral("connection test failed"),
                               {{"error", QString::fromUtf8(error.what())}});
                setSyncStatus(SyncStatus::unconnected);
                throw UnknownException(QString::fromUtf8(error.what()));
            }
            setSyncStatus(SyncStatus::connected);
            m_latest = m_store->readInt(kLatestKey).value_or(0);
        });
}

QFuture<void> SyncService::saveConfigAndTest(const WebdavSyncConfig& config) {
    SyncService& s = instance();
    return s.storeConfig(config, true)
        .then(&s, [&s, config] { return s.testConnection(config); })
        .unwrap();
}

QFuture<void> SyncService::saveConfigAndTestWithoutKeychain(const WebdavSyncConfig& config) {
    SyncService& s = instance();
    return s.storeConfig(config, false)
        .then(&s, [&s, config] { return s.testConnection(config); })
        .unwrap();
}

QFuture<QString> SyncService::upload(const std::shared_ptr<WebdavClient>& client, bool forRestore) {
    const QDateTime time = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString timestamp = timestampString(time);
    const QString temporary = BackupNames::temporaryName(timestamp);
    const QString final = BackupNames::finalName(timestamp, forRestore);
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    emit uploadStarted();
    return DatabaseService::copyDatabaseToTempDir(temporary, *m_db)
        .then(this,
              [client, temporary](const ScratchFile& copy) {
                  setSyncStatus(SyncStatus::syncing);
                  // The copy lives until its upload has ended, whichever way.
                  return client->writeFromFile(copy.path(), temporary)
                      .then(client.get(), [copy](QFuture<void> sent) { sent.waitForFinished(); });
              })
        .unwrap()
        .then(this, [client, temporary, final] { return client->rename(temporary, final); })
        .unwrap()
        .then(this,
              [client, temporary, final, milliseconds, this](QFuture<void> moved) {
                  const QString error = failureOf(moved);
                  if (error.isEmpty()) {
                      updateLatestSyncUnixTimestamp(milliseconds);
                      emit uploadFinished();
                      return QtFuture::makeReadyFuture(final);
                  }
                  // A leftover would hold the space a full server needs for the next one.
                  return client->remove(temporary).then(this, [this, error](QFuture<void> removed) {
                      failureOf(removed);
                      emit uploadFinished();
                      throw std::runtime_error(error.toStdString());
                      return QString();
                  });
              })
        .unwrap();
}

QStringList SyncService::namesToDelete(const PropfindListing& listing, const QString& keep,
                                       const QDateTime& now) {
    QStringList deletions;
    QStringList copies;
    for (const WebdavEntry& entry : listing.entries) {
        if (entry.isCollection)
            continue;
        // Another device may be uploading under a temporary name right now.
        if (BackupNames::isOwnTemporary(entry.name) && entry.mTime &&
            entry.mTime->secsTo(now) >= kTemporaryGraceSeconds)
            deletions.append(entry.name);
        if (BackupNames::isOwnCopy(entry.name))
            copies.append(entry.name);
    }
    copies.sort();
    qsizetype excess = copies.size() - kKeptCopies;
    for (const QString& name : std::as_const(copies)) {
        if (excess <= 0)
            break;
        // A device whose clock is behind gives its new copy the oldest name.
        if (name == keep)
            continue;
        deletions.append(name);
        --excess;
    }
    return deletions;
}

QFuture<void> SyncService::rotate(const std::shared_ptr<WebdavClient>& client,
                                  const QString& keep) {
    return client->readDir()
        .then(this,
              [this, client, keep](const PropfindListing& listing) {
                  QStringList copies;
                  for (const WebdavEntry& entry : listing.entries) {
                      if (!entry.isCollection && entry.name.endsWith(QLatin1String(".db")))
                          copies.append(entry.name);
                  }
                  copies.sort();
                  logger().debug(QStringLiteral("Webdav sorted files: "),
                                 {{"files", copies.join(QLatin1Char(','))}});
                  const QStringList deletions = namesToDelete(
                      listing, keep, listing.serverTime.value_or(QDateTime::currentDateTimeUtc()));
                  if (deletions.isEmpty())
                      return QtFuture::makeReadyFuture();
                  logger().info(QStringLiteral("rotation deletes"),
                                {{"files", deletions.join(QLatin1Char(','))}});
                  QList<QFuture<void>> removals;
                  for (const QString& name : deletions)
                      removals.append(client->remove(name));
                  // The copy is up already: a refused deletion only leaves one
                  // copy too many, which the next rotation lists and tries again.
                  return QtFuture::whenAll(removals.begin(), removals.end())
                      .then(this, [deletions](const QList<QFuture<void>>& done) {
                          for (qsizetype i = 0; i < done.size(); ++i) {
                              const QString error = failureOf(done.at(i));
                              if (!error.isEmpty())
                                  logger().error(QStringLiteral("rotation could not delete"),
                                                 {{"file", deletions.value(i)}, {"error", error}});
                          }
                      });
              })
        .unwrap();
}

QFuture<bool> SyncService::runBackupJob(const std::shared_ptr<WebdavClient>& client) {
    return upload(client, false)
        .then(this, [this, client](const QString& uploaded) { return rotate(client, uploaded); })
        .unwrap()
        .then(this, [this](QFuture<void> done) {
            const QString error = failureOf(done);
            if (!error.isEmpty()) {
                setSyncStatus(SyncStatus::unconnected);
                announce(QStringLiteral("Cloud backup failed"), QStringLiteral("backup"), error);
                return false;
            }
            setSyncStatus(SyncStatus::connected);
            return true;
        });
}

void SyncService::enqueue(std::function<QFuture<void>()> job) {
    m_pending.append(std::move(job));
    if (!m_busy)
        startNextJob();
}

void SyncService::startNextJob() {
    if (m_pending.isEmpty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    const std::function<QFuture<void>()> job = m_pending.takeFirst();
    job().then(this, [this](QFuture<void>) { startNextJob(); });
}

QFuture<bool> SyncService::queueBackup(bool buildClient) {
    if (m_queuedBackup)
        return *m_queuedBackup;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    m_queuedBackup = result;
    enqueue([this, promise, buildClient] {
        m_queuedBackup.reset();
        const auto finish = [promise](bool ok) {
            promise->addResult(ok);
            promise->finish();
        };
        if (!buildClient) {
            // Switched off or replaced while waiting: nothing to upload.
            if (!m_client || !isSyncEnable()) {
                finish(false);
                return QtFuture::makeReadyFuture();
            }
            return runBackupJob(m_client).then(this, finish);
        }
        return ensureClient()
            .then(this,
                  [this](const std::shared_ptr<WebdavClient>& client) {
                      return runBackupJob(client);
                  })
            .unwrap()
            .then(this, [this, finish](QFuture<bool> done) {
                const QString error = failureOf(done);
                if (!error.isEmpty()) {
                    setSyncStatus(SyncStatus::unconnected);
                    announce(QStringLiteral("Cloud backup failed"), QStringLiteral("backup"),
                             error);
                }
                finish(error.isEmpty() && done.result());
            });
    });
    return result;
}

QFuture<bool> SyncService::backupDatabaseIfEnable() {
    SyncService& s = instance();
    if (!s.m_db || !isSyncEnable() || !s.m_client)
        return QtFuture::makeReadyFuture(false);
    return s.queueBackup(false);
}

QFuture<bool> SyncService::backupNow() {
    SyncService& s = instance();
    if (!s.m_db)
        return QtFuture::makeReadyFuture(false);
    return s.queueBackup(true);
}

QFuture<QList<WebdavEntry>> SyncService::listBackupFiles() {
    SyncService& s = instance();
    return s.ensureClient()
        .then(&s, [](const std::shared_ptr<WebdavClient>& client) { return client->readDir(); })
        .unwrap()
        .then(&s, [](QFuture<PropfindListing> read) {
            PropfindListing listing;
            try {
                listing = read.result();
            } catch (...) {
                setSyncStatus(SyncStatus::unconnected);
                throw;
            }
            QList<WebdavEntry> files;
            for (const WebdavEntry& entry : listing.entries) {
                if (!entry.isCollection && entry.name.endsWith(QLatin1String(".db")))
                    files.append(entry);
            }
            std::sort(files.begin(), files.end(),
                      [](const WebdavEntry& a, const WebdavEntry& b) { return a.name > b.name; });
            return files;
        });
}

QFuture<bool> SyncService::restoreBackupFile(const WebdavEntry& file) {
    SyncService& s = instance();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    if (!s.m_db) {
        promise->addResult(false);
        promise->finish();
        return result;
    }
    const QString name = file.name;
    s.enqueue([&s, promise, name] {
        return s.ensureClient()
            .then(&s,
                  [&s](const std::shared_ptr<WebdavClient>& client) {
                      // A damaged database cannot be copied; the restore keeps
                      // it aside beside the new one instead.
                      return s.m_db->probeDamage()
                          .then(
                              &s,
                              [&s, client](bool damaged) {
                                  if (damaged)
                                      return QtFuture::makeReadyFuture(client);
                                  logger().info(
                                      QStringLiteral("backup database before restore backup file"));
                                  return s.upload(client, true).then(&s, [client](const QString&) {
                                      return client;
                                  });
                              })
                          .unwrap();
                  })
            .unwrap()
            .then(&s,
                  [&s, name](const std::shared_ptr<WebdavClient>& client) {
                      logger().info(QStringLiteral("try to restore backup file"), {{"file", name}});
                      auto scratch = std::make_shared<ScratchDir>();
                      const QString path = scratch->filePath(QStringLiteral("download.db"), true);
                      // The download is only a candidate: the restore takes it
                      // after the checks of any backup file, or not at all.
                      return client->download(name, path)
                          .then(&s,
                                [&s, scratch, path](QFuture<qint64> downloaded) {
                                    downloaded.waitForFinished();
                                    return DatabaseService::restoreFromFile(path, *s.m_db)
                                        .then(&s, [scratch] {});
                                })
                          .unwrap();
                  })
            .unwrap()
            .then(&s, [&s, promise](QFuture<void> restored) {
                const QString error = failureOf(restored);
                if (!error.isEmpty()) {
                    setSyncStatus(SyncStatus::unconnected);
                    s.announce(QStringLiteral("Cloud backup failed"), QStringLiteral("restore"),
                               error);
                } else {
                    setSyncStatus(SyncStatus::connected);
                }
                promise->addResult(error.isEmpty());
                promise->finish();
            });
    });
    return result;
}

bool SyncService::isNewerThanLastUpload(const WebdavEntry& file) {
    if (file.name.contains(QLatin1String("restore")))
        return false;
    std::optional<QDateTime> time = extractDatetimeFromFilename(file.name);
    if (!time)
        time = file.mTime;
    const qint64 latest = latestSyncUnixTimestamp();
    return time && latest != 0 && latest < time->toMSecsSinceEpoch();
}

} // namespace lumidex
