#pragma once

#include "Table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumidex {

class SqliteConnection;

// Names of tags, projects and settings keys are at most this long (UTF-16 units).
inline constexpr int kMaxNameLength = 512;

struct ColumnInfo {
    QString name;
    bool isText = true;            // TEXT, otherwise INTEGER
    bool requiredOnInsert = false; // must be present in an inserted companion
    bool max512 = false;           // refused above 512 characters before an insert
    bool generatedId = false;      // a new identifier when absent on insert
    bool defaultNow = false;       // the current time when absent on insert
    bool nullable = false;
    QString sqlDefault;            // SQL DEFAULT clause value, if any
};

struct TableInfo {
    Table table;
    QString name;
    QList<ColumnInfo> columns;

    QString createStatement() const;
    const ColumnInfo* column(const QString& name) const;
};

namespace schema {

constexpr int kVersion = 3;

const TableInfo& tableInfo(Table table);

// The index statements, verbatim, by index name.
QString indexStatement(const QString& indexName);

// Every entity of a new file in creation order, as (name, statement).
QList<std::pair<QString, QString>> creationOrder();

// Creates the schema on a new file or upgrades an older one to the current
// version, inside one transaction. A file above the current version is left
// alone. Returns the version the file had before.
int createOrUpgrade(SqliteConnection& connection);

}  // namespace schema
}  // namespace lumidex
