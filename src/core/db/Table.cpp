#include "Table.h"

namespace lumidex {

QString tableName(Table table) {
    switch (table) {
    case Table::MetaCardRows: return QStringLiteral("meta_card_rows");
    case Table::MetaCardTrashRows: return QStringLiteral("meta_card_trash_rows");
    case Table::TagRows: return QStringLiteral("tag_rows");
    case Table::MetaCardTagRows: return QStringLiteral("meta_card_tag_rows");
    case Table::EdgeRows: return QStringLiteral("edge_rows");
    case Table::ReferenceRows: return QStringLiteral("reference_rows");
    case Table::ProjectRows: return QStringLiteral("project_rows");
    case Table::MetaCardProjectRows: return QStringLiteral("meta_card_project_rows");
    case Table::ConfigRows: return QStringLiteral("config_rows");
    }
    return {};
}

QStringList tableNames(TableSet tables) {
    QStringList names;
    for (quint16 bit = 1; bit != 0 && bit <= quint16(Table::ConfigRows); bit <<= 1) {
        if (tables.testFlag(Table(bit)))
            names << tableName(Table(bit));
    }
    return names;
}

}  // namespace lumidex
