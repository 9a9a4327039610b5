// The fixed SQL statements. Their texts are part of the file format's
// contract with earlier releases: keep them verbatim.
#include "DbSession.h"
#include "Schema.h"

namespace lumidex {

namespace {
auto bindTexts(std::initializer_list<QString> values) {
    QStringList list(values);
    return [list](Statement& s) {
        for (int i = 0; i < list.size(); ++i)
            s.bind(i + 1, list[i]);
    };
}
}  // namespace

bool DbSession::hasDuplicatedTitle(const QString& title, const QString& id) {
    return selectExists(QStringLiteral("select exists (select 1 from meta_card_rows where title = "
                                       "? and id != ? limit 1)"),
                        bindTexts({title, id}));
}

QList<TagRow> DbSession::listTagsByName(const QStringList& names) {
    const QString sql = QStringLiteral("SELECT * FROM tag_rows WHERE name IN (") +
                        idListSql(names, 1) + QStringLiteral(")");
    return selectRows<TagRow>(sql, [&](Statement& s) { bindList(s, names, 1); });
}

QList<ListTagsByFuzzyNameResult> DbSession::listTagsByFuzzyName(const QString& fuzzyName,
                                                                 const QStringList& excludeNames) {
    Statement s = m_connection.prepare(
        QStringLiteral("select id, name from tag_rows where name like :fuzzyName and name not in (") +
        idListSql(excludeNames, 2) +
        QStringLiteral(") order by updated_at desc limit 50"));
    s.bind(1, fuzzyName);
    bindList(s, excludeNames, 2);
    QList<ListTagsByFuzzyNameResult> result;
    while (s.step())
        result.append({s.text(0), s.text(1)});
    return result;
}

void DbSession::deleteReferencesOfMetaCard(const QString& metaCardId) {
    execute(QStringLiteral("delete from reference_rows where meta_card_id = ?"), {},
            bindTexts({metaCardId}));
    recordCardChange(Table::ReferenceRows, metaCardId);
}

void DbSession::deleteParentsOfMetaCard(const QString& metaCardId) {
    execute(QStringLiteral("delete from edge_rows where meta_card_id = ?"), {},
            bindTexts({metaCardId}));
    recordCardChange(Table::EdgeRows, metaCardId);
}

void DbSession::deleteTagsOfMetaCard(const QString& metaCardId) {
    execute(QStringLiteral("delete from meta_card_tag_rows where meta_card_id = ?"), {},
            bindTexts({metaCardId}));
    recordCardChange(Table::MetaCardTagRows, metaCardId);
}

void DbSession::updateReferencedMetaCardsByChangedTitle(const QString& oldTitle,
                                                        const QString& newTitle,
                                                        const QString& metaCardId) {
    const QStringList holders = selectTexts(
        QStringLiteral("SELECT meta_card_id FROM reference_rows WHERE reference_meta_card_id = ?1"),
        metaCardId);
    execute(QStringLiteral(
                "update meta_card_rows set \"content\" = \"replace\"(\"content\", :oldTitle, "
                ":newTitle) where id in (select meta_card_id from reference_rows where "
                "reference_meta_card_id = :metaCardId)"),
            {}, bindTexts({oldTitle, newTitle, metaCardId}));
    recordCardChanges(Table::MetaCardRows, holders);
}

QList<TagRow> DbSession::listTagRows() {
    return selectRows<TagRow>(QStringLiteral("SELECT * FROM tag_rows order by updated_at desc"));
}

QList<ListTagWithMetaCardCountsResult> DbSession::listTagWithMetaCardCounts() {
    Statement s = m_connection.prepare(QStringLiteral(
        "select tag_id, count(tag_id) as count from meta_card_tag_rows group by tag_id"));
    QList<ListTagWithMetaCardCountsResult> result;
    while (s.step())
        result.append({s.text(0), int(s.integer(1))});
    return result;
}

QList<ListMetaCardsByTitlesResult> DbSession::listMetaCardsByTitles(const QStringList& titles) {
    Statement s = m_connection.prepare(
        QStringLiteral("select id, title from meta_card_rows where title in (") +
        idListSql(titles, 1) + QStringLiteral(")"));
    bindList(s, titles, 1);
    QList<ListMetaCardsByTitlesResult> result;
    while (s.step())
        result.append({s.text(0), s.text(1)});
    return result;
}

QList<MetaCardRow> DbSession::listMetaCardsBySearch(const QString& query) {
    return selectRows<MetaCardRow>(
        QStringLiteral("select * from meta_card_rows where title like :query or content like "
                       ":query order by updated_at desc"),
        bindTexts({query}));
}

QList<MetaCardTagRow> DbSession::listMetaCardTagsByTag(const QString& tagName) {
    return selectRows<MetaCardTagRow>(
        QStringLiteral("select * from meta_card_tag_rows where tag_id in (select id from tag_rows "
                       "where name = ?) order by created_at desc"),
        bindTexts({tagName}));
}

QList<MetaCardRow> DbSession::listMetaCards() {
    return selectRows<MetaCardRow>(
        QStringLiteral("select * from meta_card_rows order by updated_at desc"));
}

QList<MetaCardRow> DbSession::listNewestMetaCards(int limit) {
    return selectRows<MetaCardRow>(
        QStringLiteral("select * from meta_card_rows order by updated_at desc limit ?"),
        [limit](Statement& s) { s.bind(1, qint64(limit)); });
}

QList<ListMetaCardsByFuzzyNameResult>
DbSession::listMetaCardsByFuzzyName(const QString& fuzzyName, const QStringList& excludeIds) {
    Statement s = m_connection.prepare(
        QStringLiteral("select id, title from meta_card_rows where title like :fuzzyName and id "
                       "not in (") +
        idListSql(excludeIds, 2) + QStringLiteral(") order by updated_at desc limit 20"));
    s.bind(1, fuzzyName);
    bindList(s, excludeIds, 2);
    QList<ListMetaCardsByFuzzyNameResult> result;
    while (s.step())
        result.append({s.text(0), s.text(1)});
    return result;
}

void DbSession::deleteProjectById(const QString& projectId) {
    execute(QStringLiteral("delete from project_rows where id = :projectId"), Table::ProjectRows,
            bindTexts({projectId}));
}

void DbSession::deleteAllMetaCardsOfProject(const QString& projectId) {
    execute(QStringLiteral("delete from meta_card_project_rows where project_id = :projectId"),
            Table::MetaCardProjectRows, bindTexts({projectId}));
}

ProjectRow DbSession::retrieveProjectsById(const QString& id) {
    const QList<ProjectRow> rows = selectRows<ProjectRow>(
        QStringLiteral("SELECT * FROM project_rows WHERE id = ?"), bindTexts({id}));
    if (rows.size() != 1)
        throw RowCountError(QStringLiteral("expected exactly one project %1, got %2")
                                .arg(id)
                                .arg(rows.size()));
    return rows.first();
}

QStringList DbSession::listProjectIdsOfMetaCard(const QString& metaCardId) {
    Statement s = m_connection.prepare(QStringLiteral(
        "select project_id from meta_card_project_rows where meta_card_id = :metaCardId"));
    s.bind(1, metaCardId);
    QStringList ids;
    while (s.step())
        ids << s.text(0);
    return ids;
}

bool DbSession::hasDuplicatedProjectName(const QString& projectName,
                                         const QString& excludeProjectId) {
    return selectExists(QStringLiteral("select exists (select 1 from project_rows where name = "
                                       ":projectName and id != :excludeProjectId limit 1)"),
                        bindTexts({projectName, excludeProjectId}));
}

QList<ProjectRow> DbSession::listProjectRows() {
    return selectRows<ProjectRow>(
        QStringLiteral("SELECT * FROM project_rows order by updated_at desc"));
}

QList<ConfigRow> DbSession::listConfigRows() {
    return selectRows<ConfigRow>(QStringLiteral("SELECT * FROM config_rows"));
}

void DbSession::updateProjectNameById(const QString& newName, const QString& projectId) {
    // The row would then fail every later save of the project's tree.
    if (newName.size() > kMaxNameLength)
        throw InvalidDataError(QStringLiteral("Invalid data for project_rows: name: Must at most be "
                                              "512 characters long."));
    execute(QStringLiteral("update project_rows set \"name\" = :newName where id = :projectId"),
            Table::ProjectRows, bindTexts({newName, projectId}));
}

void DbSession::deleteMetaCardOfProject(const QString& projectId, const QString& metaCardId) {
    execute(QStringLiteral("delete from meta_card_project_rows where project_id = :projectId and "
                           "meta_card_id = :metaCardId"),
            Table::MetaCardProjectRows, bindTexts({projectId, metaCardId}));
}

QList<ListProjectsWithMetaCardCountsResult> DbSession::listProjectsWithMetaCardCounts() {
    Statement s = m_connection.prepare(
        QStringLiteral("select project_id, count(project_id) as count from meta_card_project_rows "
                       "group by project_id"));
    QList<ListProjectsWithMetaCardCountsResult> result;
    while (s.step())
        result.append({s.text(0), int(s.integer(1))});
    return result;
}

QList<MetaCardProjectRow> DbSession::listMetaCardsByProjectId(const QString& projectId) {
    return selectRows<MetaCardProjectRow>(
        QStringLiteral("select * from meta_card_project_rows where project_id = :projectId order "
                       "by created_at desc"),
        bindTexts({projectId}));
}

void DbSession::clearTrash() {
    execute(QStringLiteral("delete from meta_card_trash_rows"), Table::MetaCardTrashRows);
}

QList<MetaCardTrashRow> DbSession::listDeletedMetaCards() {
    return selectRows<MetaCardTrashRow>(
        QStringLiteral("select * from meta_card_trash_rows order by updated_at desc"));
}

}  // namespace lumidex
