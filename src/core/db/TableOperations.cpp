// Single-table reads and writes built from the table definitions, and the
// join loaders.
#include "DbSession.h"

namespace lumidex {

namespace {

template <class Companion>
void insertBatch(DbSession& session, Table table, const QList<Companion>& rows, ConflictMode mode) {
    if (rows.isEmpty())
        return;
    session.transaction([&] {
        for (const Companion& row : rows)
            session.insert(table, row.toColumns(), mode, false);
    });
}

QString selectColumns(const TableInfo& table, const QString& alias) {
    QStringList columns;
    for (const ColumnInfo& column : table.columns)
        columns << alias + QLatin1Char('.') + column.name;
    return columns.join(QStringLiteral(", "));
}

}  // namespace

void DbSession::createOrUpdateMetaCardRow(const MetaCardRowsCompanion& row) {
    insert(Table::MetaCardRows, row.toColumns(), ConflictMode::Abort, true);
}

void DbSession::createOrUpdateProjectRow(const ProjectRowsCompanion& row) {
    insert(Table::ProjectRows, row.toColumns(), ConflictMode::Abort, true);
}

void DbSession::createOrUpdateConfigRow(const ConfigRowsCompanion& row) {
    insert(Table::ConfigRows, row.toColumns(), ConflictMode::Abort, true);
}

void DbSession::createDeletedMetaCardRow(const MetaCardTrashRowsCompanion& row) {
    insert(Table::MetaCardTrashRows, row.toColumns(), ConflictMode::Abort, true);
}

void DbSession::batchCreateOrUpdateTagRow(const QList<TagRowsCompanion>& rows) {
    insertBatch(*this, Table::TagRows, rows, ConflictMode::Ignore);
}

void DbSession::batchCreateOrUpdateMetaCardTagRow(const QList<MetaCardTagRowsCompanion>& rows) {
    insertBatch(*this, Table::MetaCardTagRows, rows, ConflictMode::Replace);
}

void DbSession::batchCreateOrUpdateEdgeRow(const QList<EdgeRowsCompanion>& rows) {
    insertBatch(*this, Table::EdgeRows, rows, ConflictMode::Replace);
}

void DbSession::batchCreateOrUpdateReferenceRow(const QList<ReferenceRowsCompanion>& rows) {
    insertBatch(*this, Table::ReferenceRows, rows, ConflictMode::Replace);
}

void DbSession::batchCreateOrUpdateMetaCardProjectRow(
    const QList<MetaCardProjectRowsCompanion>& rows) {
    insertBatch(*this, Table::MetaCardProjectRows, rows, ConflictMode::Ignore);
}

std::optional<MetaCardRow> DbSession::retrieveMetaCardRowById(const QString& id) {
    const auto rows = selectRows<MetaCardRow>(
        QStringLiteral("SELECT * FROM meta_card_rows WHERE id = ?1"),
        [&](Statement& s) { s.bind(1, id); });
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<MetaCardRow> DbSession::retrieveMetaCardRowByTitle(const QString& title) {
    const auto rows = selectRows<MetaCardRow>(
        QStringLiteral("SELECT * FROM meta_card_rows WHERE title = ?1"),
        [&](Statement& s) { s.bind(1, title); });
    if (rows.size() > 1)
        throw RowCountError(QStringLiteral("several cards titled %1").arg(title));
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<QString> DbSession::retrieveTitleOfMetaCardRow(const QString& id) {
    Statement s = m_connection.prepare(QStringLiteral("SELECT title FROM meta_card_rows WHERE id = ?1"));
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

std::optional<TagRow> DbSession::retrieveTagRowById(const QString& id) {
    const auto rows = selectRows<TagRow>(QStringLiteral("SELECT * FROM tag_rows WHERE id = ?1"),
                                         [&](Statement& s) { s.bind(1, id); });
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

void DbSession::deleteMetaCardRowById(const QString& id) {
    execute(QStringLiteral("DELETE FROM meta_card_rows WHERE id = ?1"), Table::MetaCardRows,
            [&](Statement& s) { s.bind(1, id); });
}

void DbSession::deleteDeletedMetaCardRowById(const QString& id) {
    execute(QStringLiteral("DELETE FROM meta_card_trash_rows WHERE id = ?1"),
            Table::MetaCardTrashRows, [&](Statement& s) { s.bind(1, id); });
}

void DbSession::updateMetaCardRowUpdatedAt(const QString& id, const QDateTime& time) {
    execute(QStringLiteral("UPDATE meta_card_rows SET updated_at = ?1 WHERE id = ?2"),
            Table::MetaCardRows, [&](Statement& s) {
                s.bind(1, time);
                s.bind(2, id);
            });
}

void DbSession::updateTagRowUpdatedAt(const QString& name, const QDateTime& time) {
    execute(QStringLiteral("UPDATE tag_rows SET updated_at = ?1 WHERE name = ?2"), Table::TagRows,
            [&](Statement& s) {
                s.bind(1, time);
                s.bind(2, name);
            });
}

void DbSession::updateTagRowName(const QString& oldName, const QString& newName,
                                 const QDateTime& time) {
    if (newName.size() > 512)
        throw InvalidDataError(QStringLiteral("Invalid data for tag_rows: name: Must at most be 512 "
                                              "characters long."));
    execute(QStringLiteral("UPDATE tag_rows SET name = ?1, updated_at = ?2 WHERE name = ?3"),
            Table::TagRows, [&](Statement& s) {
                s.bind(1, newName);
                s.bind(2, time);
                s.bind(3, oldName);
            });
}

void DbSession::deleteProjectWithMetaCards(const QString& projectId) {
    transaction([&] {
        deleteProjectById(projectId);
        deleteAllMetaCardsOfProject(projectId);
    });
}

void DbSession::vacuum() {
    m_connection.executeScript(QStringLiteral("VACUUM"));
}

void DbSession::restoreFrom(const QString& sourcePath) {
    if (m_connection.inTransaction())
        throw std::logic_error("restore inside a transaction");
    {
        SqliteConnection source(sourcePath, SqliteConnection::Mode::ReadOnly);
        m_connection.restoreFrom(source);
    }
    schema::createOrUpgrade(m_connection);
    recordChanges(Table::MetaCardRows | Table::ProjectRows | Table::TagRows | Table::EdgeRows |
                  Table::MetaCardProjectRows);
}

QList<MetaCardTagJoinRow> DbSession::listMetaCardTagRowsByCardIds(const QStringList& cardIds) {
    const QString sql =
        QStringLiteral("SELECT ") +
        selectColumns(schema::tableInfo(Table::MetaCardTagRows), QStringLiteral("meta_card_tag_rows")) +
        QStringLiteral(", ") + selectColumns(schema::tableInfo(Table::TagRows), QStringLiteral("tag_rows")) +
        QStringLiteral(" FROM meta_card_tag_rows INNER JOIN tag_rows ON tag_rows.id = "
                       "meta_card_tag_rows.tag_id WHERE meta_card_tag_rows.meta_card_id IN (") +
        idListSql(cardIds, 1) + QLatin1Char(')');
    Statement s = m_connection.prepare(sql);
    bindList(s, cardIds, 1);
    QList<MetaCardTagJoinRow> rows;
    while (s.step()) {
        rows.append({MetaCardTagRow::fromStatement(s, 0),
                     TagRow::fromStatement(s, MetaCardTagRow::columnCount())});
    }
    return rows;
}

QList<EdgeJoinRow> DbSession::listEdgeRowsWithCardByCardIds(const QStringList& cardIds,
                                                            bool withReverse) {
    const QString ids = idListSql(cardIds, 1);
    QString sql = QStringLiteral(
        "SELECT child.id AS \"child.id\", child.title AS \"child.title\", parent.id AS "
        "\"parent.id\", parent.title AS \"parent.title\" FROM edge_rows INNER JOIN meta_card_rows "
        "child ON child.id = edge_rows.meta_card_id INNER JOIN meta_card_rows parent ON parent.id "
        "= edge_rows.parent_meta_card_id WHERE edge_rows.meta_card_id IN (") + ids + QLatin1Char(')');
    if (withReverse)
        sql += QStringLiteral(" OR edge_rows.parent_meta_card_id IN (") + ids + QLatin1Char(')');
    Statement s = m_connection.prepare(sql);
    bindList(s, cardIds, 1);
    QList<EdgeJoinRow> rows;
    while (s.step())
        rows.append(EdgeJoinRow{{s.text(0), s.text(1)}, {s.text(2), s.text(3)}});
    return rows;
}

QList<ReferenceJoinRow> DbSession::listReferenceRowsWithCardByCardIds(const QStringList& cardIds,
                                                                      bool withReverse) {
    const QString ids = idListSql(cardIds, 1);
    QString sql = QStringLiteral(
        "SELECT referenced.id AS \"referenced.id\", referenced.title AS \"referenced.title\", "
        "reference.id AS \"reference.id\", reference.title AS \"reference.title\" FROM "
        "reference_rows INNER JOIN meta_card_rows reference ON reference.id = "
        "reference_rows.reference_meta_card_id INNER JOIN meta_card_rows referenced ON "
        "referenced.id = reference_rows.meta_card_id WHERE reference_rows.meta_card_id IN (") +
        ids + QLatin1Char(')');
    if (withReverse)
        sql += QStringLiteral(" OR reference_rows.reference_meta_card_id IN (") + ids +
               QLatin1Char(')');
    Statement s = m_connection.prepare(sql);
    bindList(s, cardIds, 1);
    QList<ReferenceJoinRow> rows;
    while (s.step())
        rows.append(ReferenceJoinRow{{s.text(0), s.text(1)}, {s.text(2), s.text(3)}});
    return rows;
}

}  // namespace lumidex
