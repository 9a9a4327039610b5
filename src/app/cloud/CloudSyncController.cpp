#include "CloudSyncController.h"

#include "app/preferences/Messages.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/util/Logger.h"
#include "core/webdav/SyncExceptions.h"
#include "core/webdav/SyncService.h"

#include <QPointer>

namespace lumidex {

namespace {

const QString kEmptyField = QStringLiteral("This field cant be empty");

} // namespace

CloudSyncController::CloudSyncController(QObject* parent)
    : QObject(parent), m_syncEnable(SyncService::isSyncEnable()),
      m_status(SyncService::getSyncStatus()) {
    if (const std::optional<WebdavSyncConfig> config = SyncService::loadConfig();
        config && config->syncType == QLatin1String("webdav")) {
        m_host = config->webdavHost;
        m_account = config->webdavAccount;
        // The stored password stays in the keychain; the field shows one
        // only from an older configuration that still held it.
        m_password = config->webdavPassword;
        refreshPasswordHeld();
    }
    connect(&SyncService::instance(), &SyncService::syncStatusChanged, this,
            [this](SyncStatus status) {
                m_status = status;
                emit syncStatusChanged();
            });
}

void CloudSyncController::setSyncEnable(bool enabled) {
    if (m_syncEnable == enabled)
        return;
    m_syncEnable = enabled;
    SyncService::setSyncEnable(enabled);
    emit syncEnableChanged();
    emit syncStatusChanged();
}

void CloudSyncController::fieldEdited() {
    SyncService::setSyncStatus(SyncStatus::unset);
    emit formChanged();
}

void CloudSyncController::refreshPasswordHeld() {
    if (SyncService::passwordKeptForThisRun()) {
        m_passwordHeld = QStringLiteral("memory");
        emit formChanged();
        return;
    }
    SyncService::heldPassword().then(this, [this](const std::optional<QString>& held) {
        // A save the keychain refused may have kept one for this run meanwhile.
        const QString place = !held || held->isEmpty()                ? QString()
                              : SyncService::passwordKeptForThisRun() ? QStringLiteral("memory")
                                                                      : QStringLiteral("keychain");
        if (place == m_passwordHeld)
            return;
        m_passwordHeld = place;
        if (!m_passwordHeld.isEmpty())
            m_passwordError.clear();
        emit formChanged();
    });
}

void CloudSyncController::setHost(const QString& host) {
    if (m_host == host)
        return;
    m_host = host;
    if (!addressHoldsCredentials(m_host))
        m_hostError.clear();
    fieldEdited();
}

void CloudSyncController::setAccount(const QString& account) {
    if (m_account == account)
        return;
    m_account = account;
    if (!m_account.trimmed().isEmpty())
        m_accountError.clear();
    fieldEdited();
}

void CloudSyncController::setPassword(const QString& password) {
    if (m_password == password)
        return;
    m_password = password;
    if (!m_password.trimmed().isEmpty())
        m_passwordError.clear();
    fieldEdited();
}

bool CloudSyncController::connectEnabled() const {
    return m_syncEnable && !m_connecting && m_status != SyncStatus::connected &&
           m_status != SyncStatus::syncing;
}

QString CloudSyncController::nutstoreHelpPage() {
    return lumidex::nutstoreHelpPage();
}

QVariantList CloudSyncController::backupFiles() const {
    QVariantList files;
    for (const WebdavEntry& file : m_files) {
        // The server's time as yy-MM-dd HH:mm:ss, in this device's time.
        const QString time =
            file.mTime ? file.mTime->toLocalTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"))
                       : QString();
        files.append(
            QVariantMap{{QStringLiteral("name"), file.name},
                        {QStringLiteral("time"), time},
                        {QStringLiteral("newer"), SyncService::isNewerThanLastUpload(file)}});
    }
    return files;
}

void CloudSyncController::saveAndConnect() {
    if (!connectEnabled())
        return;
    m_hostError = addressHoldsCredentials(m_host) ? credentialsInAddressMessage() : QString();
    m_accountError = m_account.trimmed().isEmpty() ? kEmptyField : QString();
    m_passwordError =
        m_password.trimmed().isEmpty() && m_passwordHeld.isEmpty() ? kEmptyField : QString();
    emit formChanged();
    if (!m_hostError.isEmpty() || !m_accountError.isEmpty() || !m_passwordError.isEmpty())
        return;
    if (!sendsPasswordInClear(m_host.trimmed()))
        return connectNow();
    QPointer<CloudSyncController> self(this);
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Send the password unencrypted?"),
        [self] {
            UiMessages::instance().closeDialog();
            if (self)
                self->connectNow();
        },
        Messages::tr(QStringLiteral("This host starts with http://: anyone on the network "
                                    "between can read the password. Use https:// if the "
                                    "server offers it.")));
}

void CloudSyncController::connectNow() {
    WebdavSyncConfig config;
    config.webdavHost = m_host.trimmed();
    config.webdavAccount = m_account.trimmed();
    config.webdavPassword = m_password.trimmed();
    m_connecting = true;
    emit syncStatusChanged();
    if (!config.webdavPassword.isEmpty())
        return saveAndTest(config);
    SyncService::heldPassword().then(this, [this, config](const std::optional<QString>& held) {
        if (held && !held->isEmpty()) {
            WebdavSyncConfig withHeld = config;
            withHeld.webdavPassword = *held;
            return saveAndTest(withHeld);
        }
        // Gone meanwhile (the keychain entry was deleted): it has to be typed.
        m_connecting = false;
        m_passwordHeld.clear();
        m_passwordError = kEmptyField;
        emit formChanged();
        emit syncStatusChanged();
        emit connectFinished(false);
    });
}

void CloudSyncController::saveAndTest(const WebdavSyncConfig& config) {
    QPointer<CloudSyncController> self(this);
    // The service sets the status from the test's outcome.
    SyncService::saveConfigAndTest(config).then(
        &SyncService::instance(), [self](QFuture<void> done) {
            QString message;
            try {
                done.waitForFinished();
            } catch (const SyncException& error) {
                message = error.text();
            } catch (const std::exception& error) {
                message = QString::fromUtf8(error.what());
            }
            if (!message.isEmpty())
                UiMessages::instance().showError(message);
            else
                SyncService::backupDatabaseIfEnable();
            if (self) {
                self->m_connecting = false;
                emit self->syncStatusChanged();
                if (message.isEmpty())
                    emit self->unfocusForm();
                self->refreshPasswordHeld();
                emit self->connectFinished(message.isEmpty());
            }
        });
}

void CloudSyncController::restoreFromCloudSyncedFiles() {
    if (m_listing || m_choosing || m_restoring)
        return;
    m_listing = true;
    SyncService::listBackupFiles().then(this, [this](QFuture<QList<WebdavEntry>> listed) {
        m_listing = false;
        try {
            m_files = listed.result();
        } catch (const std::exception& error) {
            logger().error(QStringLiteral("cloud backup listing failed"),
                           {{"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(
                Messages::tr(QStringLiteral("Failed to connect cloud backup service")) +
                QStringLiteral(": ") + QString::fromUtf8(error.what()));
            emit restoreFinished(false);
            return;
        }
        m_choosing = true;
        emit restoreChanged();
    });
}

void CloudSyncController::dismissBackupChoice() {
    if (!m_choosing)
        return;
    m_choosing = false;
    emit restoreChanged();
    emit restoreFinished(false);
}

void CloudSyncController::chooseBackup(int index) {
    if (!m_choosing || index < 0 || index >= m_files.size())
        return;
    const WebdavEntry file = m_files.at(index);
    m_choosing = false;
    m_restoring = true;
    emit restoreChanged();
    QPointer<CloudSyncController> self(this);
    SyncService::restoreBackupFile(file).then(&SyncService::instance(), [self](bool restored) {
        if (self) {
            self->m_restoring = false;
            emit self->restoreChanged();
        }
        // A failure has had its toast from the service.
        if (restored) {
            UiMessages::instance().showInfo(QStringLiteral("Restore successfully"));
            Navigation::instance().backToHome();
        }
        if (self)
            emit self->restoreFinished(restored);
    });
}

} // namespace lumidex
