#include "AppInfoService.h"

#include "AppInfoSettings.h"
#include "AppVersion.h"
#include "core/util/Logger.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <utility>

namespace lumidex {

namespace {

struct Cache {
    // A future takes one continuation only: each caller waits on its own promise.
    QList<std::shared_ptr<QPromise<AppInfo>>> waiting;
    bool fetching = false;
    std::optional<AppInfo> info;
    AppInfoApi::Timeouts timeouts;
    AppInfoApi* api = nullptr;
    std::optional<QString> version;
};

Cache& cache() {
    static Cache value;
    return value;
}

} // namespace

namespace AppInfoService {

QFuture<AppInfo> init() {
    Cache& c = cache();
    if (c.info)
        return QtFuture::makeReadyFuture(*c.info);
    auto waiter = std::make_shared<QPromise<AppInfo>>();
    waiter->start();
    if (c.fetching) {
        c.waiting.append(waiter);
        return waiter->future();
    }
    const AppInfoSettings& settings = AppInfoSettings::current();
    const AppInfo defaults = AppInfo::defaults(settings);
    // Nothing is cached without a fetched document: the next call asks again.
    if (settings.updateServer.isEmpty())
        return QtFuture::makeReadyFuture(defaults);
    const QUrl url = AppInfoApi::documentUrl(settings.updateServer);
    if (!url.isValid()) {
        logger().error(QStringLiteral("Fetch app info failed, use default value"),
                       {{"url", settings.updateServer}, {"reason", "not an https address"}});
        return QtFuture::makeReadyFuture(defaults);
    }
    if (!c.api)
        c.api = new AppInfoApi(c.timeouts, QCoreApplication::instance());
    c.fetching = true;
    c.waiting.append(waiter);
    c.api->getAppInfo(url, defaults).then(c.api, [](const AppInfo& info) {
        Cache& done = cache();
        if (info.fetched)
            done.info = info;
        done.fetching = false;
        for (const auto& promise : std::exchange(done.waiting, {})) {
            promise->addResult(info);
            promise->finish();
        }
    });
    return waiter->future();
}

AppInfo current() {
    const Cache& c = cache();
    return c.info ? *c.info : AppInfo::defaults(AppInfoSettings::current());
}

void resetForTesting(AppInfoApi::Timeouts timeouts) {
    Cache& c = cache();
    c.fetching = false;
    c.waiting.clear();
    c.info.reset();
    c.timeouts = timeouts;
    delete c.api;
    c.api = nullptr;
}

} // namespace AppInfoService

namespace UpdateService {

QString currentVersion() {
    return cache().version.value_or(buildVersion());
}

void setCurrentVersionForTesting(const std::optional<QString>& version) {
    cache().version = version;
}

QFuture<UpdateCheck> hasNewVersion() {
    return AppInfoService::init().then(QCoreApplication::instance(), [](const AppInfo& info) {
        const QString installed = currentVersion();
        logger().info(QStringLiteral("app info"),
                      {{"info", info.toString()}, {"installed", installed}});
        if (!info.fetched) {
            // A build without a server has nothing newer to learn of.
            const bool asked = !AppInfoSettings::current().updateServer.isEmpty();
            return UpdateCheck{asked ? UpdateCheck::State::unknown : UpdateCheck::State::upToDate,
                               {}};
        }
        if (isNewerVersion(info.appVersion, installed))
            return UpdateCheck{UpdateCheck::State::newer, info};
        return UpdateCheck{UpdateCheck::State::upToDate, {}};
    });
}

} // namespace UpdateService
} // namespace lumidex
