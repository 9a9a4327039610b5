#include "LinkOpener.h"

#include "FeatureToggle.h"
#include "core/util/Logger.h"

#include <QDesktopServices>

namespace lumidex {

namespace {

std::function<bool(const QUrl&)>& replacement() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

bool handToSystem(const QUrl& url) {
    if (replacement())
        return replacement()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

namespace LinkOpener {

bool openWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        logger().error(QStringLiteral("address not opened"), {{"address", address}});
        return false;
    }
    return handToSystem(url);
}

bool openAppLink(const QUrl& link) {
    if (!link.isValid() || !FeatureToggle::isMobile())
        return false;
    return handToSystem(link);
}

void setSystemOpener(std::function<bool(const QUrl&)> opener) {
    replacement() = std::move(opener);
}

} // namespace LinkOpener
} // namespace lumidex
