#include "WebdavSyncConfig.h"

#include "core/util/Urls.h"

namespace lumidex {

QJsonObject WebdavSyncConfig::toJson() const {
    // QJsonObject sorts its keys; the order of the stored text is not ours to keep.
    return {{QStringLiteral("syncType"), syncType},
            {QStringLiteral("syncName"), syncName},
            {QStringLiteral("webdavHost"), webdavHost},
            {QStringLiteral("webdavAccount"), webdavAccount},
            {QStringLiteral("webdavPassword"), webdavPassword}};
}

std::optional<WebdavSyncConfig> WebdavSyncConfig::fromJson(const QJsonObject& json) {
    const QString keys[] = {QStringLiteral("syncName"), QStringLiteral("webdavHost"),
                            QStringLiteral("webdavAccount"), QStringLiteral("webdavPassword")};
    for (const QString& key : keys) {
        if (!json.value(key).isString())
            return std::nullopt;
    }
    WebdavSyncConfig config;
    config.syncName = json.value(keys[0]).toString();
    config.webdavHost = json.value(keys[1]).toString();
    config.webdavAccount = json.value(keys[2]).toString();
    config.webdavPassword = json.value(keys[3]).toString();
    return config;
}

QString nutstoreEndpoint() {
    return QStringLiteral("https://dav.jianguoyun.com/dav/");
}

QString nutstoreHelpPage() {
    return QStringLiteral("https://help.jianguoyun.com/?p=2064");
}

QUrl backupFolderUrl(const QString& host) {
    const QString text = host.trimmed();
    QUrl url = parseServerAddress(text.isEmpty() ? nutstoreEndpoint() : text, QUrl::TolerantMode);
    url.setUserInfo({});
    return urlUnder(url, QStringLiteral("lumidex/"));
}

QUrl WebdavSyncConfig::realWebdavHost() const {
    return backupFolderUrl(webdavHost);
}

bool addressHoldsCredentials(const QString& host) {
    return splitAddressCredentials(host.trimmed()).hadUserInfo;
}

QString credentialsInAddressMessage() {
    return QStringLiteral("Put the account and password in their own fields");
}

QString redactedUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

bool sendsPasswordInClear(const QString& host) {
    const QUrl url = backupFolderUrl(host);
    return url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host());
}

} // namespace lumidex
