#include "AppVersion.h"

#include <QStringList>

namespace lumidex {

std::optional<QList<int>> parseVersion(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<int> parts;
    for (const QString& part : trimmed.split(QLatin1Char('.'))) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // toInt would take "+1" and " 1"; only digits are a version part.
        if (!ok || part.isEmpty() || !part.front().isDigit() || !part.back().isDigit())
            return std::nullopt;
        parts.append(number);
    }
    return parts;
}

bool isNewerVersion(const QString& remote, const QString& installed) {
    auto a = parseVersion(remote);
    auto b = parseVersion(installed);
    if (!a || !b)
        return false;
    const qsizetype size = qMax(a->size(), b->size());
    a->resize(size, 0);
    b->resize(size, 0);
    return *a > *b;
}

} // namespace lumidex
