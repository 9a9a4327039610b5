#pragma once

#include "SqlValue.h"
#include "Table.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lumidex {

// Each table's columns, once: C++ type, field name, column name. The row
// records and their companions below are generated from these lists.
#define LUMIDEX_META_CARD_ROW_FIELDS(F)                                                        \
    F(QString, id, "id") F(QString, title, "title") F(QString, content, "content")             \
        F(QDateTime, createdAt, "created_at") F(QDateTime, updatedAt, "updated_at")            \
            F(int, syncStatus, "sync_status") F(QDateTime, syncedAt, "synced_at")

#define LUMIDEX_META_CARD_TRASH_ROW_FIELDS(F)                                                  \
    F(QString, id, "id") F(QString, tags, "tags") F(QString, title, "title")                   \
        F(QString, content, "content") F(QDateTime, createdAt, "created_at")                   \
            F(QDateTime, updatedAt, "updated_at") F(int, syncStatus, "sync_status")            \
                F(QDateTime, syncedAt, "synced_at")

#define LUMIDEX_TAG_ROW_FIELDS(F)                                                              \
    F(QString, id, "id") F(QString, name, "name") F(QDateTime, createdAt, "created_at")        \
        F(QDateTime, updatedAt, "updated_at")

#define LUMIDEX_META_CARD_TAG_ROW_FIELDS(F)                                                    \
    F(QString, id, "id") F(QString, metaCardId, "meta_card_id") F(QString, tagId, "tag_id")    \
        F(QDateTime, createdAt, "created_at")

#define LUMIDEX_EDGE_ROW_FIELDS(F)                                                             \
    F(QString, id, "id") F(QString, metaCardId, "meta_card_id")                                \
        F(QString, parentMetaCardId, "parent_meta_card_id") F(QDateTime, createdAt, "created_at")

#define LUMIDEX_REFERENCE_ROW_FIELDS(F)                                                        \
    F(QString, id, "id") F(QString, metaCardId, "meta_card_id")                                \
        F(QString, referenceMetaCardId, "reference_meta_card_id")                              \
            F(QDateTime, createdAt, "created_at")

#define LUMIDEX_PROJECT_ROW_FIELDS(F)                                                          \
    F(QString, id, "id") F(QString, name, "name") F(QString, tree, "tree")                     \
        F(QDateTime, createdAt, "created_at") F(QDateTime, updatedAt, "updated_at")

#define LUMIDEX_META_CARD_PROJECT_ROW_FIELDS(F)                                                \
    F(QString, id, "id") F(QString, metaCardId, "meta_card_id")                                \
        F(QString, projectId, "project_id") F(std::optional<QDateTime>, usedAt, "used_at")     \
            F(QDateTime, createdAt, "created_at")

#define LUMIDEX_CONFIG_ROW_FIELDS(F)                                                           \
    F(QString, id, "id") F(QString, value, "value") F(QDateTime, createdAt, "created_at")      \
        F(QDateTime, updatedAt, "updated_at")

#define LUMIDEX_ROW_MEMBER(type, name, column) type name{};
#define LUMIDEX_COMPANION_MEMBER(type, name, column) Value<type> name;

// A companion: every column either present with a value or absent. Inserts
// take defaults for absent columns; updates leave them unchanged.
#define LUMIDEX_DECLARE_COMPANION(Companion, FIELDS)                                           \
    struct Companion {                                                                         \
        FIELDS(LUMIDEX_COMPANION_MEMBER)                                                       \
        bool operator==(const Companion&) const = default;                                     \
        ColumnValues toColumns() const;                                                        \
    };

// A row record: value equality, copy-with, text and JSON forms, reading.
#define LUMIDEX_DECLARE_ROW(Row, Companion, TABLE, FIELDS)                                     \
    struct Row {                                                                               \
        static constexpr Table table = TABLE;                                                  \
        FIELDS(LUMIDEX_ROW_MEMBER)                                                             \
        bool operator==(const Row&) const = default;                                           \
        Row copyWith(const Companion& changes) const;                                          \
        Companion toCompanion() const;                                                         \
        QString toString() const;                                                              \
        QJsonObject toJson() const;                                                            \
        static Row fromJson(const QJsonObject& json);                                          \
        /* Reads the columns in table order starting at `firstColumn`. */                      \
        static Row fromStatement(const Statement& statement, int firstColumn = 0);             \
        static constexpr int columnCount() { return 0 FIELDS(LUMIDEX_COUNT_FIELD); }           \
    };
#define LUMIDEX_COUNT_FIELD(type, name, column) +1

LUMIDEX_DECLARE_COMPANION(MetaCardRowsCompanion, LUMIDEX_META_CARD_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(MetaCardRow, MetaCardRowsCompanion, Table::MetaCardRows,
                    LUMIDEX_META_CARD_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(MetaCardTrashRowsCompanion, LUMIDEX_META_CARD_TRASH_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(MetaCardTrashRow, MetaCardTrashRowsCompanion, Table::MetaCardTrashRows,
                    LUMIDEX_META_CARD_TRASH_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(TagRowsCompanion, LUMIDEX_TAG_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(TagRow, TagRowsCompanion, Table::TagRows, LUMIDEX_TAG_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(MetaCardTagRowsCompanion, LUMIDEX_META_CARD_TAG_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(MetaCardTagRow, MetaCardTagRowsCompanion, Table::MetaCardTagRows,
                    LUMIDEX_META_CARD_TAG_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(EdgeRowsCompanion, LUMIDEX_EDGE_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(EdgeRow, EdgeRowsCompanion, Table::EdgeRows, LUMIDEX_EDGE_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(ReferenceRowsCompanion, LUMIDEX_REFERENCE_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(ReferenceRow, ReferenceRowsCompanion, Table::ReferenceRows,
                    LUMIDEX_REFERENCE_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(ProjectRowsCompanion, LUMIDEX_PROJECT_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(ProjectRow, ProjectRowsCompanion, Table::ProjectRows,
                    LUMIDEX_PROJECT_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(MetaCardProjectRowsCompanion, LUMIDEX_META_CARD_PROJECT_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(MetaCardProjectRow, MetaCardProjectRowsCompanion, Table::MetaCardProjectRows,
                    LUMIDEX_META_CARD_PROJECT_ROW_FIELDS)
LUMIDEX_DECLARE_COMPANION(ConfigRowsCompanion, LUMIDEX_CONFIG_ROW_FIELDS)
LUMIDEX_DECLARE_ROW(ConfigRow, ConfigRowsCompanion, Table::ConfigRows, LUMIDEX_CONFIG_ROW_FIELDS)

}  // namespace lumidex
