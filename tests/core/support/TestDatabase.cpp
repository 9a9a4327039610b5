/*
 * Writes database files in the layout of older schema versions so that upgrade code can be tested
 * on them. createLegacyDatabase runs the frozen version 1 schema, adds the version 2 tables when
 * asked, inserts a fixed set of rows that use only version 1 tables, and records the version
 * number in the file last. cardCompanion fills a companion with a card's id, title and content
 * only.
 */
#include "TestDatabase.h"

#include "core/db/SqliteConnection.h"

namespace lumidex::test {

namespace {

// The schema of files written by versions 1 and 2, as they wrote it; frozen
// here so that a change of today's statements cannot change the old files
// the upgrade is tested on.
const char* const kVersion1Schema = R"sql(
CREATE TABLE meta_card_rows (id TEXT NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, sync_status INTEGER NOT NULL DEFAULT 0, synced_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE INDEX meta_card_rows_idx_title ON meta_card_rows(title);
CREATE INDEX meta_card_rows_idx_updated_at ON meta_card_rows(updated_at);
CREATE INDEX meta_card_rows_idx_created_at ON meta_card_rows(created_at);
CREATE TABLE tag_rows (id TEXT NOT NULL, name TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE INDEX tag_rows_updated_at ON tag_rows(updated_at);
CREATE UNIQUE INDEX tag_rows_name ON tag_rows(name);
CREATE TABLE meta_card_tag_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, tag_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX meta_card_tag_rows_meta_card_tag ON meta_card_tag_rows(meta_card_id, tag_id);
CREATE INDEX meta_card_tag_rows_tag ON meta_card_tag_rows(tag_id);
CREATE INDEX meta_card_rows_updated_at ON meta_card_tag_rows(created_at);
CREATE TABLE edge_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, parent_meta_card_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX edge_rows_meta_card_parent_meta_card ON edge_rows(meta_card_id, parent_meta_card_id);
CREATE INDEX edge_rows_parent_meta_card ON edge_rows(parent_meta_card_id);
CREATE TABLE reference_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, reference_meta_card_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX reference_rows_meta_card_reference_meta_card ON reference_rows(meta_card_id, reference_meta_card_id);
CREATE INDEX reference_rows_reference_meta_card ON reference_rows(reference_meta_card_id);
)sql";

// Tables that version 2 files add: projects, links between cards and projects, and config rows.
const char* const kVersion2Additions = R"sql(
CREATE TABLE project_rows (id TEXT NOT NULL, name TEXT NOT NULL, tree TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE TABLE meta_card_project_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, project_id TEXT NOT NULL, used_at INTEGER, created_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE TABLE config_rows (id TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX meta_card_project_rows_meta_card_project_index ON meta_card_project_rows(meta_card_id, project_id);
CREATE UNIQUE INDEX project_rows_name_index ON project_rows(name);
CREATE INDEX project_rows_updated_at_index ON project_rows(updated_at);
)sql";

// Two cards, one tag on card-a, an edge with card-b under card-a, and a reference from card-a to
// card-b that matches its content "[[Beta]]"; times are stored as integer seconds, the column type
// of the old schema.
const char* const kLegacyRows = R"sql(
INSERT INTO meta_card_rows VALUES ('card-a', 'Alpha', 'see [[Beta]]', 1700000000, 1700000100, 0, 1700000000);
INSERT INTO meta_card_rows VALUES ('card-b', 'Beta', 'body', 1700000000, 1700000200, 0, 1700000000);
INSERT INTO tag_rows VALUES ('tag-1', 'work', 1700000000, 1700000000);
INSERT INTO meta_card_tag_rows VALUES ('mt-1', 'card-a', 'tag-1', 1700000000);
INSERT INTO edge_rows VALUES ('edge-1', 'card-b', 'card-a', 1700000000);
INSERT INTO reference_rows VALUES ('ref-1', 'card-a', 'card-b', 1700000000);
)sql";

} // namespace

// Steps in order: version 1 schema, then the version 2 additions when version is 2 or more, then
// the rows, then the version number; any version below 2 gets the version 1 tables only.
void createLegacyDatabase(const QString& path, int version) {
    SqliteConnection connection(path);
    connection.executeScript(QString::fromUtf8(kVersion1Schema));
    if (version >= 2)
        connection.executeScript(QString::fromUtf8(kVersion2Additions));
    connection.executeScript(QString::fromUtf8(kLegacyRows));
    // SQLite's user_version header field, set after the tables and rows exist.
    connection.setUserVersion(version);
}

// Only id, title and content are set; every other field of the companion is left at its default.
MetaCardRowsCompanion cardCompanion(const QString& id, const QString& title,
                                    const QString& content) {
    MetaCardRowsCompanion companion;
    companion.id = id;
    companion.title = title;
    companion.content = content;
    return companion;
}

}  // namespace lumidex::test
