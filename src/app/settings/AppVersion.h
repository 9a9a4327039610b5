#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumidex {

// The version this program was built as (the project's version).
QString buildVersion();

// "1.10.0" as {1, 10, 0}; none for an empty text or any part that is not a
// plain number.
std::optional<QList<int>> parseVersion(const QString& text);
// Compared part by part as numbers, missing parts counting as 0; false when
// either side does not parse.
bool isNewerVersion(const QString& remote, const QString& installed);

} // namespace lumidex
