#pragma once

#include "ChangeSet.h"
#include "JoinRows.h"
#include "Rows.h"
#include "Schema.h"
#include "SqliteConnection.h"
#include "Table.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumidex {

enum class ConflictMode { Abort, Ignore, Replace };

// The named statements of the application, run synchronously on the database
// thread. Repositories reach a session only through MyDatabase::run,
// MyDatabase::transaction and watched reads, which execute on that thread.
// Every write records the tables it changed, and where it can the cards it
// touched; MyDatabase re-runs the watched reads over them once the change is
// committed.
class DbSession {
public:
    explicit DbSession(SqliteConnection& connection);

    SqliteConnection& connection() { return m_connection; }

    // Runs `body` as one transaction; nested calls join the outer one. An
    // exception rolls the whole unit back and drops its recorded changes.
    template <class F>
    auto transaction(F&& body) -> decltype(body());

    // ---- fixed statements --------------------------------------------------
    bool hasDuplicatedTitle(const QString& title, const QString& id);
    QList<TagRow> listTagsByName(const QStringList& names);
    QList<ListTagsByFuzzyNameResult> listTagsByFuzzyName(const QString& fuzzyName,
                                                          const QStringList& excludeNames);
    void deleteReferencesOfMetaCard(const QString& metaCardId);
    void deleteParentsOfMetaCard(const QString& metaCardId);
    void deleteTagsOfMetaCard(const QString& metaCardId);
    void updateReferencedMetaCardsByChangedTitle(const QString& oldTitle, const QString& newTitle,
                                                 const QString& metaCardId);
    QList<TagRow> listTagRows();
    QList<ListTagWithMetaCardCountsResult> listTagWithMetaCardCounts();
    QList<ListMetaCardsByTitlesResult> listMetaCardsByTitles(const QStringList& titles);
    QList<MetaCardRow> listMetaCardsBySearch(const QString& query);
    QList<MetaCardTagRow> listMetaCardTagsByTag(const QString& tagName);
    QList<MetaCardRow> listMetaCards();
    // The first `limit` rows of listMetaCards(), in its order.
    QList<MetaCardRow> listNewestMetaCards(int limit);
    QList<ListMetaCardsByFuzzyNameResult> listMetaCardsByFuzzyName(const QString& fuzzyName,
                                                                    const QStringList& excludeIds);
    void deleteProjectById(const QString& projectId);
    void deleteAllMetaCardsOfProject(const QString& projectId);
    ProjectRow retrieveProjectsById(const QString& id);
    QStringList listProjectIdsOfMetaCard(const QString& metaCardId);
    bool hasDuplicatedProjectName(const QString& projectName, const QString& excludeProjectId);
    QList<ProjectRow> listProjectRows();
    QList<ConfigRow> listConfigRows();
    void updateProjectNameById(const QString& newName, const QString& projectId);
    void deleteMetaCardOfProject(const QString& projectId, const QString& metaCardId);
    QList<ListProjectsWithMetaCardCountsResult> listProjectsWithMetaCardCounts();
    QList<MetaCardProjectRow> listMetaCardsByProjectId(const QString& projectId);
    void clearTrash();
    QList<MetaCardTrashRow> listDeletedMetaCards();

    // ---- single-table operations -------------------------------------------
    void createOrUpdateMetaCardRow(const MetaCardRowsCompanion& row);
    void createOrUpdateProjectRow(const ProjectRowsCompanion& row);
    void createOrUpdateConfigRow(const ConfigRowsCompanion& row);
    void createDeletedMetaCardRow(const MetaCardTrashRowsCompanion& row);
    void batchCreateOrUpdateTagRow(const QList<TagRowsCompanion>& rows);
    void batchCreateOrUpdateMetaCardTagRow(const QList<MetaCardTagRowsCompanion>& rows);
    void batchCreateOrUpdateEdgeRow(const QList<EdgeRowsCompanion>& rows);
    void batchCreateOrUpdateReferenceRow(const QList<ReferenceRowsCompanion>& rows);
    void batchCreateOrUpdateMetaCardProjectRow(const QList<MetaCardProjectRowsCompanion>& rows);
    std::optional<MetaCardRow> retrieveMetaCardRowById(const QString& id);
    std::optional<MetaCardRow> retrieveMetaCardRowByTitle(const QString& title);
    std::optional<QString> retrieveTitleOfMetaCardRow(const QString& id);
    std::optional<TagRow> retrieveTagRowById(const QString& id);
    void deleteMetaCardRowById(const QString& id);
    void deleteDeletedMetaCardRowById(const QString& id);
    void updateMetaCardRowUpdatedAt(const QString& id, const QDateTime& time);
    void updateTagRowUpdatedAt(const QString& name, const QDateTime& time);
    void updateTagRowName(const QString& oldName, const QString& newName, const QDateTime& time);
    void deleteProjectWithMetaCards(const QString& projectId);
    void vacuum();
    // Replaces the whole content by the database file at `sourcePath` through
    // SQLite's online backup API, so the live connection never mixes old and
    // new pages. The source must already be checked and upgraded: a failure
    // here leaves the live content as it was. Signals every table.
    void restoreFrom(const QString& sourcePath);

    // ---- join loaders --------------------------------------------------------
    QList<MetaCardTagJoinRow> listMetaCardTagRowsByCardIds(const QStringList& cardIds);
    QList<EdgeJoinRow> listEdgeRowsWithCardByCardIds(const QStringList& cardIds,
                                                     bool withReverse = false);
    QList<ReferenceJoinRow> listReferenceRowsWithCardByCardIds(const QStringList& cardIds,
                                                               bool withReverse = false);

    // ---- the card list -------------------------------------------------------
    // Rows in list order: newest change first, the later insert first among
    // equal times. Restricted to `ids` when given. With a `contentCap`, the
    // content is read only up to about that many units (whole code points,
    // never fewer units than the cap) and its whole length is given.
    QList<ListedMetaCardRow> listMetaCardsInListOrder(int contentCap = 0);
    QList<ListedMetaCardRow> listMetaCardsInListOrderByIds(const QStringList& ids,
                                                           int contentCap = 0);
    // Every link row whose cards both exist, ordered like the loaders above;
    // tag links without their times, which cards do not show.
    QList<CardTagName> listAllCardTagNames();
    QList<CardTagName> listCardTagNamesByCardIds(const QStringList& cardIds);
    QList<EdgeJoinRow> listAllEdgeRowsWithCard();
    QList<ReferenceJoinRow> listAllReferenceRowsWithCard();
    QStringList listMetaCardIdsByTagIds(const QStringList& tagIds);

    // ---- change tracking -----------------------------------------------------
    // Changes not followed to cards: watched reads over them read everything.
    void recordChanges(TableSet tables) { m_changes.merge(ChangeSet::untracedTables(tables)); }
    void recordCardChange(Table table, const QString& cardId);
    void recordCardChanges(Table table, const QStringList& cardIds);
    void recordTagChange(const QString& tagId);
    // Changes recorded and committed since the last call.
    ChangeSet takeCommittedChanges();
    // Changes whenever rowids may have been renumbered (vacuum, restore).
    quint64 rowidEpoch() const { return m_rowidEpoch; }

    // The generic insert used by every companion write; exposed for tests.
    void insert(Table table, const ColumnValues& values, ConflictMode mode, bool upsert);

private:
    template <class Row>
    QList<Row> selectRows(const QString& sql, const std::function<void(Statement&)>& bind = {});
    bool selectExists(const QString& sql, const std::function<void(Statement&)>& bind);
    void execute(const QString& sql, TableSet changes,
                 const std::function<void(Statement&)>& bind = {});
    // "IN (...)" with more values than SQLite accepts as parameters goes
    // through a temporary table instead.
    QString idListSql(const QStringList& values, int start);
    void bindList(Statement& statement, const QStringList& values, int start);
    QStringList selectTexts(const QString& sql, const QString& value);
    // The cards an insert touches; asked before it runs, as a link row
    // replaced through its id may belong to another card.
    ChangeSet insertChanges(Table table, const ColumnValues& values, bool idGiven);

    SqliteConnection& m_connection;
    ChangeSet m_changes;
    quint64 m_rowidEpoch = 0;
    int m_transactionDepth = 0;
};

// Thrown out of a transaction body to roll it back on purpose.
class TransactionRollback : public std::exception {
public:
    const char* what() const noexcept override { return "transaction rolled back"; }
};

}  // namespace lumidex

#include "Transaction.h"

namespace lumidex {

template <class Row>
QList<Row> DbSession::selectRows(const QString& sql, const std::function<void(Statement&)>& bind) {
    Statement statement = m_connection.prepare(sql);
    if (bind)
        bind(statement);
    QList<Row> rows;
    while (statement.step())
        rows.append(Row::fromStatement(statement));
    return rows;
}

template <class F>
auto DbSession::transaction(F&& body) -> decltype(body()) {
    Transaction tx(m_connection);
    // Only the outermost unit rolls back; a copy per nested call would detach
    // the recorded ids again and again in a long import.
    const ChangeSet before = tx.isOutermost() ? m_changes : ChangeSet{};
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_transactionDepth);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            tx.commit();
        } else {
            auto result = body();
            tx.commit();
            return result;
        }
    } catch (...) {
        if (tx.isOutermost())
            m_changes = before;
        throw;
    }
}

}  // namespace lumidex
