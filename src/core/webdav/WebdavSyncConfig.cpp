#include "WebdavSyncConfig.h"

#include <QHostAddress>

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
    QString text = host.trimmed();
    if (text.isEmpty())
        text = nutstoreEndpoint();
    // A host typed without a scheme gets the one that keeps the password safe.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("https://"));
    QUrl url(text, QUrl::TolerantMode);
    url.setUserInfo({});
    url.setQuery(QString());
    url.setFragment(QString());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/lumidex/"));
    return url;
}

QUrl WebdavSyncConfig::realWebdavHost() const {
    return backupFolderUrl(webdavHost);
}

QString redactedUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

bool sendsPasswordInClear(const QString& host) {
    const QUrl url = backupFolderUrl(host);
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString name = url.host();
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress address(name);
    return address.isNull() || !address.isLoopback();
}

} // namespace lumidex
