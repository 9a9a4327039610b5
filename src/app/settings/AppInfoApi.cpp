#include "AppInfoApi.h"

#include "core/util/Logger.h"
#include "core/util/Urls.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace lumidex {

namespace {

// A document of a few addresses; anything larger is not one.
constexpr qint64 maxDocumentBytes = 64 * 1024;

void failed(QPromise<AppInfo>& promise, const AppInfo& defaults, const QUrl& url,
            const QString& reason) {
    logger().error(QStringLiteral("Fetch app info failed, use default value"),
                   {{"url", url.toString(QUrl::RemoveUserInfo)}, {"reason", reason}});
    promise.addResult(defaults);
    promise.finish();
}

} // namespace

AppInfoApi::AppInfoApi(Timeouts timeouts, QObject* parent)
    : QObject(parent), m_timeouts(timeouts), m_network(new QNetworkAccessManager(this)) {}

bool AppInfoApi::isAllowedDocumentUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl AppInfoApi::documentUrl(const QString& server) {
    const QUrl url = parseServerAddress(server, QUrl::StrictMode);
    if (!isAllowedDocumentUrl(url))
        return {};
    return urlUnder(url, QStringLiteral("lumidex/config.json"));
}

QFuture<AppInfo> AppInfoApi::getAppInfo(const QUrl& url, const AppInfo& defaults) {
    auto promise = std::make_shared<QPromise<AppInfo>>();
    promise->start();
    QFuture<AppInfo> future = promise->future();
    if (!isAllowedDocumentUrl(url)) {
        failed(*promise, defaults, url, QStringLiteral("not an https address"));
        return future;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeouts.transferMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // No separate connect time-out in the network API: a request not sent
    // by then is given up.
    auto* connecting = new QTimer(reply);
    connecting->setSingleShot(true);
    connect(connecting, &QTimer::timeout, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::requestSent, connecting, &QTimer::stop);
    connecting->start(m_timeouts.connectMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxDocumentBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [promise, reply, url, defaults] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            failed(*promise, defaults, url,
                   status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString());
            return;
        }
        if (status < 200 || status > 299) {
            failed(*promise, defaults, url, QStringLiteral("HTTP %1").arg(status));
            return;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(reply->read(maxDocumentBytes), &error);
        if (!doc.isObject()) {
            failed(*promise, defaults, url,
                   error.error ? error.errorString() : QStringLiteral("not a JSON object"));
            return;
        }
        promise->addResult(AppInfo::fromJson(doc.object(), defaults));
        promise->finish();
    });
    return future;
}

} // namespace lumidex
