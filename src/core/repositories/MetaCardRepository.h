#pragma once

#include "MetaCardList.h"
#include "core/db/MyDatabase.h"
#include "core/model/MetaCard.h"
#include "core/model/Tag.h"
#include "RenameOutcome.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumidex {

class KeyValueStore;

// The one service through which cards, their tags, parent links and reference
// links are written and read.
//
// Every operation exists twice: as a static function over a DbSession, so that
// use-cases can compose several of them inside one transaction on the
// database thread, and as an asynchronous member that runs it there.
class MetaCardRepository {
public:
    MetaCardRepository(MyDatabase& db, KeyValueStore& store);

    MyDatabase& database() const { return m_db; }

    // ---- writing -------------------------------------------------------------
    // Stores the card row and replaces the card's own tag links, parent links
    // and reference rows; propagates a title change into the cards that hold
    // a reference row to it. Opens no transaction: callers wrap it.
    static void createOrUpdateMetaCard(DbSession& s, const MetaCard& card);
    QFuture<void> createOrUpdateMetaCard(const MetaCard& card);

    // Removes the card row and its own link rows (all or nothing). Links that
    // other cards own stay, invisible until a card with this id comes back.
    static void deleteMetaCardById(DbSession& s, const QString& id);
    QFuture<void> deleteMetaCardById(const QString& id);

    static bool hasDuplicatedTitle(DbSession& s, const QString& title, const QString& id);
    QFuture<bool> hasDuplicatedTitle(const QString& title, const QString& id);

    // Sets the card's `updated_at` to now minus 5 seconds.
    static void touchMetaCardRow(DbSession& s, const QString& id, const QDateTime& now);
    // Queued: return at once, a failure is only logged.
    void touchMetaCardRow(const QString& id);
    void touchTagRow(const QString& name);
    void updateNameOfTagRow(const QString& oldName, const QString& newName);
    // Trims the new name and renames the tag unless the name is empty, too
    // long or another tag's; one step on the database thread.
    static RenameOutcome renameTag(DbSession& s, const QString& oldName, const QString& newName);
    QFuture<RenameOutcome> renameTag(const QString& oldName, const QString& newName);

    // ---- reading -------------------------------------------------------------
    // A full card: tags and the four link lists (link cards carry id and title).
    static MetaCard supplyRowToMetaCard(DbSession& s, const MetaCardRow& row);
    static std::optional<MetaCard> retrieveMetaCardById(DbSession& s, const QString& id);
    QFuture<std::optional<MetaCard>> retrieveMetaCardById(const QString& id);
    // Fails when no card, or several cards, have the title.
    static MetaCard retrieveMetaCardByTitle(DbSession& s, const QString& title);
    QFuture<MetaCard> retrieveMetaCardByTitle(const QString& title);
    QFuture<std::optional<QString>> retrieveTagById(const QString& tagId);

    // Full cards for the given rows, in row order (a later row with the same
    // id replaces the earlier one), with four statements whatever their number.
    static QList<MetaCard> convertMetaCardRowsToMetaCards(DbSession& s,
                                                          const QList<MetaCardRow>& rows);
    // Every card, newest change first (the later insert first among equal
    // times), read in full with four statements.
    static MetaCardList listAllMetaCards(DbSession& s);
    // The same list, refreshed on the database thread after
    // every change of a card, tag or link by re-reading the cards it touched.
    // Deliveries arrive in the order the lists were built, so the last one
    // delivered is the newest.
    WatchSubscription watchListAllMetaCards(QObject* context,
                                            std::function<void(MetaCardList)> onList,
                                            std::function<void(const QString&)> onError = {});
    // The application's shared list: the same, but lean — each content cut to
    // `kListContentCap` units, as much as a tile shows — and keeping the
    // database's search index (built once the first list is out, patched from
    // the same changes).
    static constexpr int kListContentCap = 2000;
    WatchSubscription watchSharedCardList(QObject* context,
                                          std::function<void(MetaCardList)> onList,
                                          std::function<void(const QString&)> onError = {});
    // Whole contents by card id (a card that no longer exists is left out).
    static QHash<QString, QString> readContents(DbSession& s, const QStringList& ids);
    QFuture<QHash<QString, QString>> readContents(const QStringList& ids);
    // The cards with their whole content, read for those that hold only its
    // beginning; such a card that no longer exists is dropped.
    static void completeContents(DbSession& s, QList<MetaCard>& cards);
    // The newest `limit` full cards in the list's order: a first screenful to
    // show while the whole list is still being read.
    QFuture<QList<MetaCard>> listNewestMetaCards(int limit);
    // Delivers an error once the card no longer exists.
    WatchSubscription watchRetrieveMetaCardById(const QString& id, QObject* context,
                                                std::function<void(MetaCard)> onCard,
                                                std::function<void(const QString&)> onError);
    // Tags with their card counts, most recently touched first; refreshed
    // when `tag_rows` or the cards' tag links change.
    WatchSubscription watchListTagWithCounts(QObject* context,
                                             std::function<void(QList<Tag>)> onTags,
                                             std::function<void(const QString&)> onError = {});
    static QList<Tag> listTagWithCounts(DbSession& s);

    // Light cards (id and title); no query for an empty list.
    static QList<MetaCard> listMetaCardsByTitles(DbSession& s, const QStringList& titles);
    QFuture<QList<MetaCard>> listMetaCardsByTitles(const QStringList& titles);
    // Plain cards whose title or content holds the text, newest first; empty
    // without a query when the text is blank.
    static QList<MetaCard> listMetaCardsBySearch(DbSession& s, const QString& text);
    QFuture<QList<MetaCard>> listMetaCardsBySearch(const QString& text);
    // The cards of `cards`, in that order, that carry the tag.
    static QList<MetaCard> listMetaCardsByTag(DbSession& s, const QString& tagName,
                                              const QList<MetaCard>& cards);
    QFuture<QList<MetaCard>> listMetaCardsByTag(const QString& tagName,
                                                const QList<MetaCard>& cards);
    // At most 20 light cards, newest first.
    QFuture<QList<MetaCard>> listMetaCardsByFuzzyName(const QString& text,
                                                      const QStringList& excludeIds = {});
    // At most 50 tag names, most recently touched first.
    static QStringList listTagNamesByFuzzyName(DbSession& s, const QString& text,
                                               const QStringList& excludeNames = {});
    QFuture<QStringList> listTagNamesByFuzzyName(const QString& text,
                                                 const QStringList& excludeNames = {});

    // ---- editing cache -------------------------------------------------------
    void saveToStorage(const MetaCard& card, bool isAdd);
    // Nothing when no cache is stored or, for an edit, when the cache is older
    // than `cardUpdatedAtMillis`.
    std::optional<MetaCard> loadFromStorage(qint64 cardUpdatedAtMillis, bool isAdd);

private:
    MyDatabase& m_db;
    KeyValueStore& m_store;
};

}  // namespace lumidex
