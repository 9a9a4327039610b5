// Single-table reads and writes built from the table definitions, and the
// join loaders.
#include "DbSession.h"
#include "Schema.h"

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

// The link loaders order their rows by the owning card, then by the card or
// tag at the other end, whatever plan SQLite picks (the unique indexes make
// that free): every link list of a card then comes out the same whether read
// for all cards or for a few.
QString tagJoinSql(const QString& where) {
    return QStringLiteral("SELECT ") +
           selectColumns(schema::tableInfo(Table::MetaCardTagRows),
                         QStringLiteral("meta_card_tag_rows")) +
           QStringLiteral(", ") +
           selectColumns(schema::tableInfo(Table::TagRows), QStringLiteral("tag_rows")) +
           QStringLiteral(" FROM meta_card_tag_rows INNER JOIN tag_rows ON tag_rows.id = "
                          "meta_card_tag_rows.tag_id") +
           where +
           QStringLiteral(" ORDER BY meta_card_tag_rows.meta_card_id, meta_card_tag_rows.tag_id");
}

QString tagNameSql(const QString& where) {
    return QStringLiteral("SELECT meta_card_tag_rows.meta_card_id, tag_rows.id, tag_rows.name FROM "
                          "meta_card_tag_rows INNER JOIN tag_rows ON tag_rows.id = "
                          "meta_card_tag_rows.tag_id") +
           where +
           QStringLiteral(" ORDER BY meta_card_tag_rows.meta_card_id, meta_card_tag_rows.tag_id");
}

QString edgeJoinSql(const QString& where) {
    return QStringLiteral(
               "SELECT child.id AS \"child.id\", child.title AS \"child.title\", parent.id AS "
               "\"parent.id\", parent.title AS \"parent.title\" FROM edge_rows INNER JOIN "
               "meta_card_rows child ON child.id = edge_rows.meta_card_id INNER JOIN "
               "meta_card_rows parent ON parent.id = edge_rows.parent_meta_card_id") +
           where +
           QStringLiteral(" ORDER BY edge_rows.meta_card_id, edge_rows.parent_meta_card_id");
}

QString referenceJoinSql(const QString& where) {
    return QStringLiteral(
               "SELECT referenced.id AS \"referenced.id\", referenced.title AS "
               "\"referenced.title\", reference.id AS \"reference.id\", reference.title AS "
               "\"reference.title\" FROM reference_rows INNER JOIN meta_card_rows reference ON "
               "reference.id = reference_rows.reference_meta_card_id INNER JOIN meta_card_rows "
               "referenced ON referenced.id = reference_rows.meta_card_id") +
           where +
           QStringLiteral(
               " ORDER BY reference_rows.meta_card_id, reference_rows.reference_meta_card_id");
}

// The order of listMetaCards, with the tie between equal times made explicit
// (the index on updated_at already walks ties by rowid).
QString listedCardSql(const QString& where, int contentCap) {
    // substr() counts code points: as many as the cap gives at least the cap
    // in UTF-16 units, which the reader then trims.
    const QString content =
        contentCap > 0
            ? QStringLiteral("substr(content, 1, %1), created_at, updated_at, "
                             "lumidex_utf16_length(content)")
                  .arg(contentCap)
            : QStringLiteral("content, created_at, updated_at");
    return QStringLiteral("SELECT rowid, id, title, ") + content +
           QStringLiteral(" FROM meta_card_rows") + where +
           QStringLiteral(" ORDER BY updated_at DESC, rowid DESC");
}

QList<MetaCardTagJoinRow> readTagJoinRows(Statement& s) {
    QList<MetaCardTagJoinRow> rows;
    while (s.step()) {
        rows.append({MetaCardTagRow::fromStatement(s, 0),
                     TagRow::fromStatement(s, MetaCardTagRow::columnCount())});
    }
    return rows;
}

QList<CardTagName> readTagNames(Statement& s) {
    QList<CardTagName> rows;
    while (s.step())
        rows.append({s.text(0), s.text(1), s.text(2)});
    return rows;
}

template <class Row>
QList<Row> readLinkRows(Statement& s) {
    QList<Row> rows;
    while (s.step())
        rows.append(Row{{s.text(0), s.text(1)}, {s.text(2), s.text(3)}});
    return rows;
}

QList<ListedMetaCardRow> readListedRows(Statement& s) {
    QList<ListedMetaCardRow> rows;
    while (s.step()) {
        ListedMetaCardRow listed{s.integer(0), s.integer(5), {}};
        listed.row.id = s.text(1);
        listed.row.title = s.text(2);
        listed.row.content = s.text(3);
        listed.row.createdAt = s.dateTime(4);
        listed.row.updatedAt = fromDbSeconds(listed.updatedAt);
        if (s.columnCount() > 6)
            listed.contentLength = s.integer(6);
        rows.append(std::move(listed));
    }
    return rows;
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
    execute(QStringLiteral("DELETE FROM meta_card_rows WHERE id = ?1"), {},
            [&](Statement& s) { s.bind(1, id); });
    recordCardChange(Table::MetaCardRows, id);
}

void DbSession::deleteDeletedMetaCardRowById(const QString& id) {
    execute(QStringLiteral("DELETE FROM meta_card_trash_rows WHERE id = ?1"),
            Table::MetaCardTrashRows, [&](Statement& s) { s.bind(1, id); });
}

void DbSession::updateMetaCardRowUpdatedAt(const QString& id, const QDateTime& time) {
    execute(QStringLiteral("UPDATE meta_card_rows SET updated_at = ?1 WHERE id = ?2"), {},
            [&](Statement& s) {
                s.bind(1, time);
                s.bind(2, id);
            });
    recordCardChange(Table::MetaCardRows, id);
}

void DbSession::updateTagRowUpdatedAt(const QString& name, const QDateTime& time) {
    // Cards show tag names only: no card changes with the time.
    execute(QStringLiteral("UPDATE tag_rows SET updated_at = ?1 WHERE name = ?2"), {},
            [&](Statement& s) {
                s.bind(1, time);
                s.bind(2, name);
            });
    m_changes.tables |= Table::TagRows;
}

void DbSession::updateTagRowName(const QString& oldName, const QString& newName,
                                 const QDateTime& time) {
    if (newName.size() > kMaxNameLength)
        throw InvalidDataError(QStringLiteral("Invalid data for tag_rows: name: Must at most be 512 "
                                              "characters long."));
    const QStringList renamed =
        selectTexts(QStringLiteral("SELECT id FROM tag_rows WHERE name = ?1"), oldName);
    execute(QStringLiteral("UPDATE tag_rows SET name = ?1, updated_at = ?2 WHERE name = ?3"), {},
            [&](Statement& s) {
                s.bind(1, newName);
                s.bind(2, time);
                s.bind(3, oldName);
            });
    m_changes.tables |= Table::TagRows;
    for (const QString& tagId : renamed)
        recordTagChange(tagId);
}

void DbSession::deleteProjectWithMetaCards(const QString& projectId) {
    transaction([&] {
        deleteProjectById(projectId);
        deleteAllMetaCardsOfProject(projectId);
    });
}

void DbSession::vacuum() {
    m_connection.executeScript(QStringLiteral("VACUUM"));
    ++m_rowidEpoch;
}

void DbSession::restoreFrom(const QString& sourcePath) {
    if (m_connection.inTransaction())
        throw std::logic_error("restore inside a transaction");
    {
        SqliteConnection source(sourcePath, SqliteConnection::Mode::ReadOnly);
        // An upgrade after the copy could fail half-way over the user's data.
        if (source.userVersion() != schema::kVersion)
            throw std::logic_error("restore from a file that was not upgraded first");
        m_connection.restoreFrom(source);
    }
    ++m_rowidEpoch;
    // Every cache over the database (settings, pins, trash) must follow.
    recordChanges(allTables());
}

QList<MetaCardTagJoinRow> DbSession::listMetaCardTagRowsByCardIds(const QStringList& cardIds) {
    Statement s = m_connection.prepare(
        tagJoinSql(QStringLiteral(" WHERE meta_card_tag_rows.meta_card_id IN (") +
                   idListSql(cardIds, 1) + QLatin1Char(')')));
    bindList(s, cardIds, 1);
    return readTagJoinRows(s);
}

QList<CardTagName> DbSession::listAllCardTagNames() {
    Statement s = m_connection.prepare(tagNameSql({}));
    return readTagNames(s);
}

QList<CardTagName> DbSession::listCardTagNamesByCardIds(const QStringList& cardIds) {
    Statement s = m_connection.prepare(
        tagNameSql(QStringLiteral(" WHERE meta_card_tag_rows.meta_card_id IN (") +
                   idListSql(cardIds, 1) + QLatin1Char(')')));
    bindList(s, cardIds, 1);
    return readTagNames(s);
}

QList<EdgeJoinRow> DbSession::listEdgeRowsWithCardByCardIds(const QStringList& cardIds,
                                                            bool withReverse) {
    const QString ids = idListSql(cardIds, 1);
    QString where = QStringLiteral(" WHERE edge_rows.meta_card_id IN (") + ids + QLatin1Char(')');
    if (withReverse)
        where += QStringLiteral(" OR edge_rows.parent_meta_card_id IN (") + ids + QLatin1Char(')');
    Statement s = m_connection.prepare(edgeJoinSql(where));
    bindList(s, cardIds, 1);
    return readLinkRows<EdgeJoinRow>(s);
}

QList<EdgeJoinRow> DbSession::listAllEdgeRowsWithCard() {
    Statement s = m_connection.prepare(edgeJoinSql({}));
    return readLinkRows<EdgeJoinRow>(s);
}

QList<ReferenceJoinRow> DbSession::listReferenceRowsWithCardByCardIds(const QStringList& cardIds,
                                                                      bool withReverse) {
    const QString ids = idListSql(cardIds, 1);
    QString where =
        QStringLiteral(" WHERE reference_rows.meta_card_id IN (") + ids + QLatin1Char(')');
    if (withReverse)
        where += QStringLiteral(" OR reference_rows.reference_meta_card_id IN (") + ids +
                 QLatin1Char(')');
    Statement s = m_connection.prepare(referenceJoinSql(where));
    bindList(s, cardIds, 1);
    return readLinkRows<ReferenceJoinRow>(s);
}

QList<ReferenceJoinRow> DbSession::listAllReferenceRowsWithCard() {
    Statement s = m_connection.prepare(referenceJoinSql({}));
    return readLinkRows<ReferenceJoinRow>(s);
}

QList<ListedMetaCardRow> DbSession::listMetaCardsInListOrder(int contentCap) {
    Statement s = m_connection.prepare(listedCardSql({}, contentCap));
    return readListedRows(s);
}

QList<ListedMetaCardRow> DbSession::listMetaCardsInListOrderByIds(const QStringList& ids,
                                                                  int contentCap) {
    Statement s = m_connection.prepare(listedCardSql(
        QStringLiteral(" WHERE id IN (") + idListSql(ids, 1) + QLatin1Char(')'), contentCap));
    bindList(s, ids, 1);
    return readListedRows(s);
}

QStringList DbSession::listMetaCardIdsByTagIds(const QStringList& tagIds) {
    Statement s = m_connection.prepare(
        QStringLiteral("SELECT DISTINCT meta_card_id FROM meta_card_tag_rows WHERE tag_id IN (") +
        idListSql(tagIds, 1) + QLatin1Char(')'));
    bindList(s, tagIds, 1);
    QStringList ids;
    while (s.step())
        ids.append(s.text(0));
    return ids;
}

}  // namespace lumidex
