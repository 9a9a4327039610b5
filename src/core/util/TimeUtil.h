#pragma once

#include <QDateTime>
#include <QString>

namespace lumidex {

// Database date-times are whole seconds since the epoch, read back as local time.
qint64 toDbSeconds(const QDateTime& time);
QDateTime fromDbSeconds(qint64 seconds);

// ISO 8601 local text with milliseconds and no zone suffix
// ("2023-05-06T12:34:56.000"). QDateTime has millisecond precision, so the
// microsecond digits of the JSON form are always zero and never written;
// reading accepts them (and drops what QDateTime cannot hold).
QString toIsoLocal(const QDateTime& time);
QDateTime fromIsoLocal(const QString& text);

// Milliseconds since the epoch, used in JSON forms of row records.
qint64 toEpochMillis(const QDateTime& time);
QDateTime fromEpochMillis(qint64 millis);

}  // namespace lumidex
