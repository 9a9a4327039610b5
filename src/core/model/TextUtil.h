#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

// The non-blank pieces of a comma-separated text, each kept as written
// (not trimmed). Empty for an absent or blank text.
QStringList split(const std::optional<QString>& text);

// A short local time: "05-06 12:34", or "23-05-06 12:34" with the year.
// Empty for an invalid time.
QString humanizedTime(const QDateTime& time, bool withYear = false);

} // namespace lumidex
