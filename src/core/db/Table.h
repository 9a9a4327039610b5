#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace lumidex {

// The nine tables; a write reports the set of tables it changed so that the
// watched reads over them run again.
enum class Table : quint16 {
    MetaCardRows = 1 << 0,
    MetaCardTrashRows = 1 << 1,
    TagRows = 1 << 2,
    MetaCardTagRows = 1 << 3,
    EdgeRows = 1 << 4,
    ReferenceRows = 1 << 5,
    ProjectRows = 1 << 6,
    MetaCardProjectRows = 1 << 7,
    ConfigRows = 1 << 8,
};
Q_DECLARE_FLAGS(TableSet, Table)
Q_DECLARE_OPERATORS_FOR_FLAGS(TableSet)

// Every table; what a whole-database change (a restore) touches.
inline constexpr TableSet allTables() {
    return TableSet(Table::MetaCardRows) | Table::MetaCardTrashRows | Table::TagRows |
           Table::MetaCardTagRows | Table::EdgeRows | Table::ReferenceRows | Table::ProjectRows |
           Table::MetaCardProjectRows | Table::ConfigRows;
}

QString tableName(Table table);
QStringList tableNames(TableSet tables);

}  // namespace lumidex

Q_DECLARE_METATYPE(lumidex::TableSet)
