#include "Urls.h"

#include <QHostAddress>

namespace lumidex {

QUrl parseServerAddress(const QString& text, QUrl::ParsingMode mode) {
    QString address = text.trimmed();
    if (address.isEmpty())
        return {};
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("https://"));
    return QUrl(address, mode);
}

QUrl urlUnder(QUrl base, const QString& subPath) {
    base.setQuery(QString());
    base.setFragment(QString());
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path + QLatin1Char('/') + subPath);
    return base;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace lumidex
