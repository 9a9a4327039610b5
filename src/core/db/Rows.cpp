#include "Rows.h"

namespace lumidex {

#define LUMIDEX_COLUMN_OF(type, name, column)                                                  \
    if (name)                                                                                  \
        columns.append({QStringLiteral(column), toSqlValue(*name)});
#define LUMIDEX_APPLY_CHANGE(type, name, column)                                               \
    if (changes.name)                                                                          \
        copy.name = *changes.name;
#define LUMIDEX_TO_COMPANION(type, name, column) companion.name = name;
#define LUMIDEX_TO_TEXT(type, name, column)                                                    \
    parts << QStringLiteral(#name ": ") + toDisplayText(name);
#define LUMIDEX_TO_JSON(type, name, column) json.insert(QStringLiteral(#name), toJsonValue(name));
#define LUMIDEX_FROM_JSON(type, name, column) fromJsonValue(json.value(QStringLiteral(#name)), row.name);
#define LUMIDEX_READ_COLUMN(type, name, column) readColumn(statement, column_++, row.name);

#define LUMIDEX_DEFINE_ROW(Row, Companion, FIELDS)                                             \
    ColumnValues Companion::toColumns() const {                                                \
        ColumnValues columns;                                                                  \
        FIELDS(LUMIDEX_COLUMN_OF)                                                              \
        return columns;                                                                        \
    }                                                                                          \
    Row Row::copyWith(const Companion& changes) const {                                        \
        Row copy = *this;                                                                      \
        FIELDS(LUMIDEX_APPLY_CHANGE)                                                           \
        return copy;                                                                           \
    }                                                                                          \
    Companion Row::toCompanion() const {                                                       \
        Companion companion;                                                                   \
        FIELDS(LUMIDEX_TO_COMPANION)                                                           \
        return companion;                                                                      \
    }                                                                                          \
    QString Row::toString() const {                                                            \
        QStringList parts;                                                                     \
        FIELDS(LUMIDEX_TO_TEXT)                                                                \
        return QStringLiteral(#Row "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'); \
    }                                                                                          \
    QJsonObject Row::toJson() const {                                                          \
        QJsonObject json;                                                                      \
        FIELDS(LUMIDEX_TO_JSON)                                                                \
        return json;                                                                           \
    }                                                                                          \
    Row Row::fromJson(const QJsonObject& json) {                                               \
        Row row;                                                                               \
        FIELDS(LUMIDEX_FROM_JSON)                                                              \
        return row;                                                                            \
    }                                                                                          \
    Row Row::fromStatement(const Statement& statement, int firstColumn) {                      \
        Row row;                                                                               \
        int column_ = firstColumn;                                                             \
        FIELDS(LUMIDEX_READ_COLUMN)                                                            \
        return row;                                                                            \
    }

LUMIDEX_DEFINE_ROW(MetaCardRow, MetaCardRowsCompanion, LUMIDEX_META_CARD_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(MetaCardTrashRow, MetaCardTrashRowsCompanion, LUMIDEX_META_CARD_TRASH_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(TagRow, TagRowsCompanion, LUMIDEX_TAG_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(MetaCardTagRow, MetaCardTagRowsCompanion, LUMIDEX_META_CARD_TAG_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(EdgeRow, EdgeRowsCompanion, LUMIDEX_EDGE_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(ReferenceRow, ReferenceRowsCompanion, LUMIDEX_REFERENCE_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(ProjectRow, ProjectRowsCompanion, LUMIDEX_PROJECT_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(MetaCardProjectRow, MetaCardProjectRowsCompanion,
                   LUMIDEX_META_CARD_PROJECT_ROW_FIELDS)
LUMIDEX_DEFINE_ROW(ConfigRow, ConfigRowsCompanion, LUMIDEX_CONFIG_ROW_FIELDS)

}  // namespace lumidex
