#include "TestDatabase.h"

#include "core/db/Schema.h"
#include "core/db/SqliteConnection.h"

namespace lumidex::test {

void createLegacyDatabase(const QString& path, int version) {
    SqliteConnection connection(path);
    const QList<Table> v1Tables = {Table::MetaCardRows, Table::TagRows, Table::MetaCardTagRows,
                                   Table::EdgeRows, Table::ReferenceRows};
    for (Table table : v1Tables)
        connection.executeScript(schema::tableInfo(table).createStatement());
    for (const char* index :
         {"meta_card_rows_idx_title", "meta_card_rows_idx_updated_at",
          "meta_card_rows_idx_created_at", "tag_rows_updated_at", "tag_rows_name",
          "meta_card_tag_rows_meta_card_tag", "meta_card_tag_rows_tag",
          "meta_card_rows_updated_at", "edge_rows_meta_card_parent_meta_card",
          "edge_rows_parent_meta_card", "reference_rows_meta_card_reference_meta_card",
          "reference_rows_reference_meta_card"})
        connection.executeScript(schema::indexStatement(QString::fromLatin1(index)));
    if (version >= 2) {
        for (Table table : {Table::ProjectRows, Table::MetaCardProjectRows, Table::ConfigRows})
            connection.executeScript(schema::tableInfo(table).createStatement());
        for (const char* index : {"meta_card_project_rows_meta_card_project_index",
                                  "project_rows_name_index", "project_rows_updated_at_index"})
            connection.executeScript(schema::indexStatement(QString::fromLatin1(index)));
    }
    connection.executeScript(QStringLiteral(
        "INSERT INTO meta_card_rows VALUES ('card-a', 'Alpha', 'see [[Beta]]', 1700000000, "
        "1700000100, 0, 1700000000);"
        "INSERT INTO meta_card_rows VALUES ('card-b', 'Beta', 'body', 1700000000, 1700000200, 0, "
        "1700000000);"
        "INSERT INTO tag_rows VALUES ('tag-1', 'work', 1700000000, 1700000000);"
        "INSERT INTO meta_card_tag_rows VALUES ('mt-1', 'card-a', 'tag-1', 1700000000);"
        "INSERT INTO edge_rows VALUES ('edge-1', 'card-b', 'card-a', 1700000000);"
        "INSERT INTO reference_rows VALUES ('ref-1', 'card-a', 'card-b', 1700000000);"));
    connection.setUserVersion(version);
}

MetaCardRowsCompanion cardCompanion(const QString& id, const QString& title,
                                    const QString& content) {
    MetaCardRowsCompanion companion;
    companion.id = id;
    companion.title = title;
    companion.content = content;
    return companion;
}

}  // namespace lumidex::test
