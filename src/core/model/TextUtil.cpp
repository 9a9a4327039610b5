#include "TextUtil.h"

#include "core/util/TimeUtil.h"

namespace lumidex {

QStringList split(const std::optional<QString>& text) {
    if (!text)
        return {};
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList pieces;
    for (const QString& piece : trimmed.split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            pieces.append(piece);
    }
    return pieces;
}

QString humanizedTime(const QDateTime& time, bool withYear) {
    if (!time.isValid())
        return {};
    // The ISO text without the century (or the whole year) and the seconds.
    QString text = toIsoLocal(time);
    const qsizetype start = withYear ? 2 : 5;
    const qsizetype end = text.lastIndexOf(QLatin1Char(':'));
    if (end < start)
        return {};
    text = text.mid(start, end - start);
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    return text;
}

} // namespace lumidex
