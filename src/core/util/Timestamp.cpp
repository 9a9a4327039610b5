#include "Timestamp.h"

namespace lumidex {

QString timestampString(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyMMddHHmmss"));
}

}  // namespace lumidex
