#pragma once

#include "core/db/MyDatabase.h"
#include "core/model/MetaCard.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>

namespace lumidex {

// Owns the trash: copies of deleted cards (title, content, creation time,
// tags), keyed by the card's own id.
class TrashRepository {
public:
    explicit TrashRepository(MyDatabase& db);

    // Upsert: a card deleted again replaces its earlier copy.
    static void createDeletedMetaCard(DbSession& s, const MetaCard& card);
    QFuture<void> createDeletedMetaCard(const MetaCard& card);

    // Newest deletion first; `updatedAt` is the moment of deletion.
    static QList<MetaCard> listDeletedMetaCards(DbSession& s);
    WatchSubscription watchListDeletedMetaCard(QObject* context,
                                               std::function<void(QList<MetaCard>)> onList,
                                               std::function<void(const QString&)> onError = {});

    static void deleteDeletedMetaCardById(DbSession& s, const QString& id);
    QFuture<void> deleteDeletedMetaCardById(const QString& id);

    // Empties the trash and shrinks the file.
    QFuture<void> clear();

    // In one transaction: the entry leaves the trash and the card is saved
    // again with its old id (no parents, no references until next edited).
    // A title another card took meanwhile is settled as the editor settles
    // it. Returns the card as restored.
    static MetaCard restoreDeletedMetaCard(DbSession& s, const MetaCard& card,
                                           const QDateTime& now = QDateTime::currentDateTime());
    QFuture<MetaCard> restoreDeletedMetaCard(const MetaCard& card);

    // The card as read from a trash row; an empty `tags` text is no tags, and
    // so is one that cannot be read (one bad row must not hide the others).
    static MetaCard fromTrashRow(const MetaCardTrashRow& row);

private:
    MyDatabase& m_db;
};

}  // namespace lumidex
