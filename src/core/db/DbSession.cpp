#include "DbSession.h"

#include "core/util/Id.h"

#include <QSet>

#include <utility>

namespace lumidex {

namespace {

// Larger lists go through a temporary table: SQLite resolves each numbered
// placeholder by a linear search over the ones before it, so preparing a
// statement with thousands of them costs seconds.
constexpr int kMaxListParameters = 500;

QString conflictClause(ConflictMode mode) {
    switch (mode) {
    case ConflictMode::Abort: return QStringLiteral("INSERT INTO ");
    case ConflictMode::Ignore: return QStringLiteral("INSERT OR IGNORE INTO ");
    case ConflictMode::Replace: return QStringLiteral("INSERT OR REPLACE INTO ");
    }
    return QStringLiteral("INSERT INTO ");
}

QString validationMessage(const TableInfo& table, const ColumnValues& values) {
    QStringList failures;
    for (const ColumnInfo& column : table.columns) {
        const SqlValue* value = nullptr;
        for (const auto& [name, v] : values) {
            if (name == column.name)
                value = &v;
        }
        if (!value) {
            if (column.requiredOnInsert)
                failures << column.name + QStringLiteral(": This value was required, but isn't present.");
            continue;
        }
        if (std::holds_alternative<std::monostate>(*value) && !column.nullable) {
            failures << column.name + QStringLiteral(": This value must not be null.");
            continue;
        }
        if (column.max512) {
            const auto* text = std::get_if<QString>(value);
            if (text && text->size() > kMaxNameLength)
                failures << column.name + QStringLiteral(": Must at most be 512 characters long.");
        }
    }
    for (const auto& [name, v] : values) {
        if (!table.column(name))
            failures << name + QStringLiteral(": no such column in ") + table.name;
    }
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Invalid data for ") + table.name + QStringLiteral(": ") +
           failures.join(QStringLiteral("; "));
}

}  // namespace

DbSession::DbSession(SqliteConnection& connection) : m_connection(connection) {}

ChangeSet DbSession::takeCommittedChanges() {
    if (m_connection.inTransaction())
        return {};
    return std::exchange(m_changes, {});
}

void DbSession::insert(Table table, const ColumnValues& given, ConflictMode mode, bool upsert) {
    const TableInfo& info = schema::tableInfo(table);
    const QString failure = validationMessage(info, given);
    if (!failure.isEmpty())
        throw InvalidDataError(failure);

    ColumnValues values;
    const qint64 now = toDbSeconds(QDateTime::currentDateTime());
    QStringList updates;
    for (const ColumnInfo& column : info.columns) {
        auto it = std::find_if(given.begin(), given.end(),
                               [&](const auto& entry) { return entry.first == column.name; });
        if (it != given.end()) {
            values.append(*it);
            if (column.name != QLatin1String("id"))
                updates << column.name + QStringLiteral(" = excluded.") + column.name;
        } else if (column.generatedId) {
            values.append({column.name, newId()});
        } else if (column.defaultNow) {
            values.append({column.name, now});
        }
    }

    const bool idGiven = std::any_of(given.begin(), given.end(), [](const auto& entry) {
        return entry.first == QLatin1String("id");
    });
    const ChangeSet changes = insertChanges(table, values, idGiven);

    QStringList names;
    QStringList placeholders;
    for (int i = 0; i < values.size(); ++i) {
        names << values[i].first;
        placeholders << QLatin1Char('?') + QString::number(i + 1);
    }
    QString sql = conflictClause(mode) + info.name + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                  placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (upsert) {
        sql += updates.isEmpty() ? QStringLiteral(" ON CONFLICT(id) DO NOTHING")
                                 : QStringLiteral(" ON CONFLICT(id) DO UPDATE SET ") +
                                       updates.join(QStringLiteral(", "));
    }
    Statement statement = m_connection.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement, i + 1, values[i].second);
    statement.execute();
    m_changes.merge(changes);
}

bool DbSession::selectExists(const QString& sql, const std::function<void(Statement&)>& bind) {
    Statement statement = m_connection.prepare(sql);
    bind(statement);
    if (!statement.step())
        throw RowCountError(QStringLiteral("expected exactly one row, got none"));
    const bool exists = statement.integer(0) != 0;
    if (statement.step())
        throw RowCountError(QStringLiteral("expected exactly one row, got several"));
    return exists;
}

void DbSession::execute(const QString& sql, TableSet changes,
                        const std::function<void(Statement&)>& bind) {
    Statement statement = m_connection.prepare(sql);
    if (bind)
        bind(statement);
    statement.execute();
    recordChanges(changes);
}

QString DbSession::idListSql(const QStringList& values, int start) {
    if (values.size() > kMaxListParameters) {
        // One temporary table per connection, refilled for each large list.
        m_connection.executeScript(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS lumidex_id_list (value TEXT PRIMARY KEY) WITHOUT ROWID;"
            "DELETE FROM temp.lumidex_id_list;"));
        Statement insertValue = m_connection.prepare(
            QStringLiteral("INSERT OR IGNORE INTO temp.lumidex_id_list (value) VALUES (?1)"));
        for (const QString& value : values) {
            insertValue.bind(1, value);
            insertValue.execute();
            insertValue.reset();
        }
        return QStringLiteral("SELECT value FROM temp.lumidex_id_list");
    }
    QStringList placeholders;
    placeholders.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        placeholders << QLatin1Char('?') + QString::number(start + i);
    return placeholders.join(QStringLiteral(", "));
}

void DbSession::bindList(Statement& statement, const QStringList& values, int start) {
    if (values.size() > kMaxListParameters)
        return;  // held in the temporary table
    for (int i = 0; i < values.size(); ++i)
        statement.bind(start + i, values[i]);
}

}  // namespace lumidex
