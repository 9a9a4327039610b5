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

AddressCredentials splitAddressCredentials(const QString& text) {
    AddressCredentials split;
    split.address = text;
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    // The last "@" of the authority ends the user information, as in URLs.
    const qsizetype at = end > start ? text.lastIndexOf(QLatin1Char('@'), end - 1) : -1;
    if (at < start)
        return split;
    const QString userInfo = text.mid(start, at - start);
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    split.hadUserInfo = true;
    split.hadPassword = colon >= 0 && colon + 1 < userInfo.size();
    split.user =
        QUrl::fromPercentEncoding(userInfo.left(colon < 0 ? userInfo.size() : colon).toUtf8());
    split.address = text.left(start) + text.mid(at + 1);
    return split;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace lumidex
