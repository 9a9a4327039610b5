#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumidex {

// The connection settings kept under "sync_config". The password travels in
// this struct but is stored in the keychain; "webdavPassword" is written empty.
struct WebdavSyncConfig {
    QString syncType = QStringLiteral("webdav");
    QString syncName = QStringLiteral("webdav");
    QString webdavHost;
    QString webdavAccount;
    QString webdavPassword;

    QJsonObject toJson() const;
    // None when a key is missing or not a string.
    static std::optional<WebdavSyncConfig> fromJson(const QJsonObject& json);

    // The backup folder: the host (or the Nutstore endpoint when empty) joined
    // with "lumidex", always ending in "/". User names and passwords typed
    // into the host are dropped: credentials come from the account fields only.
    QUrl realWebdavHost() const;

    bool operator==(const WebdavSyncConfig&) const = default;
};

// The Nutstore WebDAV endpoint used for an empty host.
QString nutstoreEndpoint();
// The Nutstore page on generating an application password.
QString nutstoreHelpPage();

// The backup folder of a host as typed.
QUrl backupFolderUrl(const QString& host);

// A host typed with an account or password in it ("https://user:secret@host"):
// refused, so no password lands in the settings file or a process listing.
bool addressHoldsCredentials(const QString& host);
// The translation key said when it does.
QString credentialsInAddressMessage();

// A URL fit for logs and messages: no user name or password.
QString redactedUrl(const QUrl& url);

// A host that would carry the password in clear: "http://" to anything but a
// loopback address.
bool sendsPasswordInClear(const QString& host);

} // namespace lumidex
