#include "BackupNames.h"

#include <QRegularExpression>

namespace lumidex {

namespace BackupNames {

QString temporaryName(const QString& timestamp) {
    return QStringLiteral("lumidex_") + timestamp + QStringLiteral(".db.temp");
}

QString finalName(const QString& timestamp, bool forRestore) {
    return QStringLiteral("lumidex_") + timestamp +
           (forRestore ? QStringLiteral("_restore") : QString()) + QStringLiteral(".db");
}

bool isOwnCopy(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^lumidex_[0-9]{12}(_restore)?\\.db$"));
    return pattern.match(name).hasMatch();
}

bool isOwnTemporary(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^lumidex_[0-9]{12}(_restore)?\\.db\\.temp$"));
    return pattern.match(name).hasMatch();
}

} // namespace BackupNames

std::optional<QDateTime> extractDatetimeFromFilename(const QString& name) {
    static const QRegularExpression digits(QStringLiteral("[0-9]{12}"));
    const QRegularExpressionMatch match = digits.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QString run = match.captured(0);
    const auto part = [&run](int from) { return run.mid(from, 2).toInt(); };
    const QDate date(2000 + part(0), part(2), part(4));
    const QTime time(part(6), part(8), part(10));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}

} // namespace lumidex
