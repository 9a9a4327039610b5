#pragma once

#include "AppInfo.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace lumidex {

struct AppInfoTimeouts {
    int connectMs = 3000;
    int transferMs = 60000; // without a byte sent or received
};

// The HTTP client of the application-information document. The document is
// fetched only over https; plain http is accepted for loopback hosts alone,
// where the tests serve it.
class AppInfoApi : public QObject {
    Q_OBJECT
public:
    using Timeouts = AppInfoTimeouts;
    explicit AppInfoApi(Timeouts timeouts = {}, QObject* parent = nullptr);

    // "<server>/lumidex/config.json"; empty when `server` is not an allowed
    // https (or loopback http) address.
    static QUrl documentUrl(const QString& server);
    static bool isAllowedDocumentUrl(const QUrl& url);

    // Never fails: anything but a JSON object from a 2xx answer gives
    // `defaults`, and logs "Fetch app info failed, use default value".
    QFuture<AppInfo> getAppInfo(const QUrl& url, const AppInfo& defaults);

private:
    Timeouts m_timeouts;
    QNetworkAccessManager* m_network;
};

} // namespace lumidex
