#pragma once

#include <QDateTime>
#include <QString>

namespace lumidex {

// The timestamp text of backup file names: "yyMMddHHmmss", local time.
QString timestampString(const QDateTime& time = QDateTime::currentDateTime());

}  // namespace lumidex
