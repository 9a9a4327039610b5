#pragma once

#include <QDateTime>
#include <QString>

namespace lumidex {

// The timestamp text of backup file names: "yyMMddHHmmss", local time.
QString timestampString(const QDateTime& time);
// The same for now; the text is logged, to match a file to its run.
QString timestampString();

}  // namespace lumidex
