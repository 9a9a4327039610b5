#pragma once

#include "SqliteConnection.h"
#include "core/util/TimeUtil.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace lumidex {

// A value as it is bound to a statement: NULL, INTEGER or TEXT.
using SqlValue = std::variant<std::monostate, qint64, QString>;

// Present columns of a companion, by column name, in column order.
using ColumnValues = QList<std::pair<QString, SqlValue>>;

// A companion field: present with a value, or absent.
template <class T>
using Value = std::optional<T>;

void bindValue(Statement& statement, int index, const SqlValue& value);

// Conversions of the column types used by row records.
inline SqlValue toSqlValue(const QString& v) { return v; }
inline SqlValue toSqlValue(int v) { return qint64(v); }
inline SqlValue toSqlValue(const QDateTime& v) { return toDbSeconds(v); }
inline SqlValue toSqlValue(const std::optional<QDateTime>& v) {
    return v ? SqlValue(toDbSeconds(*v)) : SqlValue(std::monostate{});
}

inline void readColumn(const Statement& s, int column, QString& out) { out = s.text(column); }
inline void readColumn(const Statement& s, int column, int& out) { out = int(s.integer(column)); }
inline void readColumn(const Statement& s, int column, QDateTime& out) { out = s.dateTime(column); }
inline void readColumn(const Statement& s, int column, std::optional<QDateTime>& out) {
    out = s.optionalDateTime(column);
}

// JSON forms of row records: date-times as milliseconds since the epoch.
inline QJsonValue toJsonValue(const QString& v) { return v; }
inline QJsonValue toJsonValue(int v) { return v; }
inline QJsonValue toJsonValue(const QDateTime& v) { return double(toEpochMillis(v)); }
inline QJsonValue toJsonValue(const std::optional<QDateTime>& v) {
    return v ? QJsonValue(double(toEpochMillis(*v))) : QJsonValue(QJsonValue::Null);
}

inline void fromJsonValue(const QJsonValue& j, QString& out) { out = j.toString(); }
inline void fromJsonValue(const QJsonValue& j, int& out) { out = j.toInt(); }
inline void fromJsonValue(const QJsonValue& j, QDateTime& out) {
    out = j.isDouble() ? fromEpochMillis(qint64(j.toDouble())) : QDateTime();
}
inline void fromJsonValue(const QJsonValue& j, std::optional<QDateTime>& out) {
    out = j.isDouble() ? std::optional<QDateTime>(fromEpochMillis(qint64(j.toDouble())))
                       : std::nullopt;
}

inline QString toDisplayText(const QString& v) { return v; }
inline QString toDisplayText(int v) { return QString::number(v); }
inline QString toDisplayText(const QDateTime& v) { return v.toString(Qt::ISODateWithMs); }
inline QString toDisplayText(const std::optional<QDateTime>& v) {
    return v ? v->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

}  // namespace lumidex
