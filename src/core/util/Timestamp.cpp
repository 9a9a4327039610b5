#include "Timestamp.h"

#include "Logger.h"

namespace lumidex {

QString timestampString(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyMMddHHmmss"));
}

QString timestampString() {
    const QString text = timestampString(QDateTime::currentDateTime());
    logger().debug(QStringLiteral("formatted ") + text);
    return text;
}

}  // namespace lumidex
