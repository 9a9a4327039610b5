#include "Schema.h"

#include "SqliteConnection.h"
#include "Transaction.h"
#include "core/util/Logger.h"

#include <QHash>

namespace lumidex {

namespace {

ColumnInfo column(const QString& name, bool isText = true) {
    ColumnInfo c;
    c.name = name;
    c.isText = isText;
    return c;
}
ColumnInfo idColumn(bool generated = true) {
    ColumnInfo c = column(QStringLiteral("id"));
    c.generatedId = generated;
    return c;
}
ColumnInfo textColumn(const char* name, bool required, bool max512 = false) {
    ColumnInfo c = column(QString::fromLatin1(name));
    c.requiredOnInsert = required;
    c.max512 = max512;
    return c;
}
ColumnInfo textWithDefault(const char* name, const char* sqlDefault) {
    ColumnInfo c = column(QString::fromLatin1(name));
    c.sqlDefault = QString::fromLatin1(sqlDefault);
    return c;
}
ColumnInfo timeColumn(const char* name, bool defaultNow = true, bool nullable = false) {
    ColumnInfo c = column(QString::fromLatin1(name), false);
    c.defaultNow = defaultNow;
    c.nullable = nullable;
    return c;
}
ColumnInfo syncStatusColumn() {
    ColumnInfo c = column(QStringLiteral("sync_status"), false);
    c.sqlDefault = QStringLiteral("0");
    return c;
}

QList<TableInfo> buildTables() {
    QList<TableInfo> tables;
    tables.append({Table::MetaCardRows, QStringLiteral("meta_card_rows"),
                   {idColumn(), textColumn("title", true, true), textColumn("content", true),
                    timeColumn("created_at"), timeColumn("updated_at"), syncStatusColumn(),
                    timeColumn("synced_at")}});
    tables.append({Table::MetaCardTrashRows, QStringLiteral("meta_card_trash_rows"),
                   {idColumn(), textWithDefault("tags", "''"), textColumn("title", true, true),
                    textColumn("content", true), timeColumn("created_at"),
                    timeColumn("updated_at"), syncStatusColumn(), timeColumn("synced_at")}});
    tables.append({Table::TagRows, QStringLiteral("tag_rows"),
                   {idColumn(), textColumn("name", true, true), timeColumn("created_at"),
                    timeColumn("updated_at")}});
    tables.append({Table::MetaCardTagRows, QStringLiteral("meta_card_tag_rows"),
                   {idColumn(), textColumn("meta_card_id", true), textColumn("tag_id", true),
                    timeColumn("created_at")}});
    tables.append({Table::EdgeRows, QStringLiteral("edge_rows"),
                   {idColumn(), textColumn("meta_card_id", true),
                    textColumn("parent_meta_card_id", true), timeColumn("created_at")}});
    tables.append({Table::ReferenceRows, QStringLiteral("reference_rows"),
                   {idColumn(), textColumn("meta_card_id", true),
                    textColumn("reference_meta_card_id", true), timeColumn("created_at")}});
    tables.append({Table::ProjectRows, QStringLiteral("project_rows"),
                   {idColumn(), textColumn("name", true, true), textWithDefault("tree", "''"),
                    timeColumn("created_at"), timeColumn("updated_at")}});
    tables.append({Table::MetaCardProjectRows, QStringLiteral("meta_card_project_rows"),
                   {idColumn(), textColumn("meta_card_id", true), textColumn("project_id", true),
                    timeColumn("used_at", false, true), timeColumn("created_at")}});
    ColumnInfo configKey = idColumn(false);
    configKey.requiredOnInsert = true;
    configKey.max512 = true;
    tables.append({Table::ConfigRows, QStringLiteral("config_rows"),
                   {configKey, textWithDefault("value", "''"), timeColumn("created_at"),
                    timeColumn("updated_at")}});
    return tables;
}

const QList<std::pair<QString, QString>>& indexStatements() {
    static const QList<std::pair<QString, QString>> statements = {
        {"meta_card_rows_idx_title",
         "CREATE INDEX meta_card_rows_idx_title ON meta_card_rows(title);"},
        {"meta_card_rows_idx_updated_at",
         "CREATE INDEX meta_card_rows_idx_updated_at ON meta_card_rows(updated_at);"},
        {"meta_card_rows_idx_created_at",
         "CREATE INDEX meta_card_rows_idx_created_at ON meta_card_rows(created_at);"},
        {"meta_card_trash_rows_idx_title",
         "CREATE INDEX meta_card_trash_rows_idx_title ON meta_card_trash_rows(title);"},
        {"meta_card_trash_rows_idx_updated_at",
         "CREATE INDEX meta_card_trash_rows_idx_updated_at ON meta_card_trash_rows(updated_at);"},
        {"meta_card_trash_rows_idx_created_at",
         "CREATE INDEX meta_card_trash_rows_idx_created_at ON meta_card_trash_rows(created_at);"},
        {"tag_rows_updated_at", "CREATE INDEX tag_rows_updated_at ON tag_rows(updated_at);"},
        {"tag_rows_name", "CREATE UNIQUE INDEX tag_rows_name ON tag_rows(name);"},
        {"meta_card_tag_rows_meta_card_tag",
         "CREATE UNIQUE INDEX meta_card_tag_rows_meta_card_tag ON meta_card_tag_rows(meta_card_id, "
         "tag_id);"},
        {"meta_card_tag_rows_tag",
         "CREATE INDEX meta_card_tag_rows_tag ON meta_card_tag_rows(tag_id);"},
        // Indexes meta_card_tag_rows despite its name; existing files carry it so.
        {"meta_card_rows_updated_at",
         "CREATE INDEX meta_card_rows_updated_at ON meta_card_tag_rows(created_at);"},
        {"edge_rows_meta_card_parent_meta_card",
         "CREATE UNIQUE INDEX edge_rows_meta_card_parent_meta_card ON edge_rows(meta_card_id, "
         "parent_meta_card_id);"},
        {"edge_rows_parent_meta_card",
         "CREATE INDEX edge_rows_parent_meta_card ON edge_rows(parent_meta_card_id);"},
        {"reference_rows_meta_card_reference_meta_card",
         "CREATE UNIQUE INDEX reference_rows_meta_card_reference_meta_card ON "
         "reference_rows(meta_card_id, reference_meta_card_id);"},
        {"reference_rows_reference_meta_card",
         "CREATE INDEX reference_rows_reference_meta_card ON "
         "reference_rows(reference_meta_card_id);"},
        {"project_rows_updated_at_index",
         "CREATE INDEX project_rows_updated_at_index ON project_rows(updated_at);"},
        {"project_rows_name_index",
         "CREATE UNIQUE INDEX project_rows_name_index ON project_rows(name);"},
        {"meta_card_project_rows_meta_card_project_index",
         "CREATE UNIQUE INDEX meta_card_project_rows_meta_card_project_index ON "
         "meta_card_project_rows(meta_card_id, project_id);"},
    };
    return statements;
}

void createTable(SqliteConnection& connection, Table table) {
    connection.executeScript(schema::tableInfo(table).createStatement());
}

void createIndex(SqliteConnection& connection, const char* name) {
    connection.executeScript(schema::indexStatement(QString::fromLatin1(name)));
}

}  // namespace

QString TableInfo::createStatement() const {
    QStringList definitions;
    for (const ColumnInfo& c : columns) {
        QString definition = c.name + (c.isText ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
        if (!c.nullable)
            definition += QStringLiteral(" NOT NULL");
        if (!c.sqlDefault.isEmpty())
            definition += QStringLiteral(" DEFAULT ") + c.sqlDefault;
        definitions << definition;
    }
    definitions << QStringLiteral("PRIMARY KEY (id)");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(" (") +
           definitions.join(QStringLiteral(", ")) + QStringLiteral(");");
}

const ColumnInfo* TableInfo::column(const QString& columnName) const {
    for (const ColumnInfo& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

namespace schema {

const TableInfo& tableInfo(Table table) {
    static const QList<TableInfo> tables = buildTables();
    for (const TableInfo& info : tables) {
        if (info.table == table)
            return info;
    }
    Q_UNREACHABLE();
}

QString indexStatement(const QString& indexName) {
    for (const auto& [name, statement] : indexStatements()) {
        if (name == indexName)
            return statement;
    }
    return {};
}

QList<std::pair<QString, QString>> creationOrder() {
    const auto table = [](Table t) {
        return std::pair{tableInfo(t).name, tableInfo(t).createStatement()};
    };
    const auto index = [](const char* name) {
        return std::pair{QString::fromLatin1(name), indexStatement(QString::fromLatin1(name))};
    };
    return {
        table(Table::MetaCardRows),
        index("meta_card_rows_idx_title"),
        index("meta_card_rows_idx_updated_at"),
        index("meta_card_rows_idx_created_at"),
        table(Table::MetaCardTrashRows),
        index("meta_card_trash_rows_idx_title"),
        index("meta_card_trash_rows_idx_updated_at"),
        index("meta_card_trash_rows_idx_created_at"),
        table(Table::TagRows),
        index("tag_rows_updated_at"),
        index("tag_rows_name"),
        table(Table::MetaCardTagRows),
        index("meta_card_tag_rows_meta_card_tag"),
        index("meta_card_tag_rows_tag"),
        index("meta_card_rows_updated_at"),
        table(Table::EdgeRows),
        index("edge_rows_meta_card_parent_meta_card"),
        index("edge_rows_parent_meta_card"),
        table(Table::ReferenceRows),
        index("reference_rows_meta_card_reference_meta_card"),
        index("reference_rows_reference_meta_card"),
        table(Table::ProjectRows),
        index("project_rows_updated_at_index"),
        index("project_rows_name_index"),
        table(Table::MetaCardProjectRows),
        index("meta_card_project_rows_meta_card_project_index"),
        table(Table::ConfigRows),
    };
}

int createOrUpgrade(SqliteConnection& connection) {
    const int before = connection.userVersion();
    // Current, or written by a newer application: leave it alone.
    if (before >= kVersion)
        return before;

    Transaction transaction(connection);
    if (before == 0) {
        for (const auto& entity : creationOrder())
            connection.executeScript(entity.second);
    } else {
        int from = before;
        if (from == 1) {
            printConsole(QStringLiteral("======= Executing migration from==1 ========"));
            createTable(connection, Table::ProjectRows);
            createTable(connection, Table::MetaCardProjectRows);
            createTable(connection, Table::ConfigRows);
            createIndex(connection, "meta_card_project_rows_meta_card_project_index");
            createIndex(connection, "project_rows_name_index");
            createIndex(connection, "project_rows_updated_at_index");
            from = 2;
        }
        if (from == 2) {
            printConsole(QStringLiteral("======= Executing migration from==2 ========"));
            createTable(connection, Table::MetaCardTrashRows);
            createIndex(connection, "meta_card_trash_rows_idx_title");
            createIndex(connection, "meta_card_trash_rows_idx_updated_at");
            createIndex(connection, "meta_card_trash_rows_idx_created_at");
            from = 3;
        }
        if (from == 3)
            printConsole(QStringLiteral("======= Executing migration from==3 ========"));
    }
    connection.setUserVersion(kVersion);
    transaction.commit();
    return before;
}

}  // namespace schema
}  // namespace lumidex
