#pragma once

#include "TestDatabase.h"

#include "core/db/SqliteConnection.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/storage/KeyValueStore.h"

#include <QTemporaryDir>

namespace lumidex::test {

// A card repository over a temporary database and key/value store.
struct CardFixture {
    TempDatabase t;
    QTemporaryDir storeDir;
    KeyValueStore store{storeDir.filePath(QStringLiteral("store.conf"))};
    MetaCardRepository repo{*t.db, store};

    MyDatabase& db() { return *t.db; }

    // Saves a card as the editor's transaction would, and returns it as read back.
    MetaCard save(const MetaCard& card) {
        await(repo.createOrUpdateMetaCard(card));
        return *await(repo.retrieveMetaCardById(card.id()));
    }

    MetaCard card(const QString& title, const QString& content = {}, const QStringList& tags = {},
                  const QList<MetaCard>& from = {}, const QList<MetaCard>& references = {}) {
        return save(MetaCard(MetaCard::Init{.title = title,
                                            .content = content,
                                            .tags = tags,
                                            .from = from,
                                            .references = references}));
    }

    // Stamps the rows matching `where` (SQL on `table`, `?` bound to `key`)
    // with chosen creation and update times. Tests that depend on which row is
    // newer set the times instead of waiting for the clock's next second.
    void setTimes(const QString& table, const QString& where, const QString& key,
                  const QDateTime& createdAt, const QDateTime& updatedAt) {
        t.run([&](DbSession& s) {
            Statement statement = s.connection().prepare(
                QStringLiteral("update %1 set created_at = ?, updated_at = ? where %2")
                    .arg(table, where));
            statement.bind(1, createdAt);
            statement.bind(2, updatedAt);
            statement.bind(3, key);
            statement.execute();
            if (s.connection().changes() == 0)
                throw std::runtime_error("no row to stamp");
        });
    }
    // Gives a saved card a chosen `updatedAt`, as the editor's touch of a parent does.
    void setUpdatedAt(const MetaCard& card, const QDateTime& time) {
        t.run([&](DbSession& s) { s.updateMetaCardRowUpdatedAt(card.id(), time); });
    }

    // A single integer from raw SQL.
    qint64 scalar(const QString& sql) {
        return t.run([sql](DbSession& s) {
            Statement statement = s.connection().prepare(sql);
            if (!statement.step())
                throw std::runtime_error("no row");
            return statement.integer(0);
        });
    }
    QString text(const QString& sql) {
        return t.run([sql](DbSession& s) {
            Statement statement = s.connection().prepare(sql);
            if (!statement.step())
                throw std::runtime_error("no row");
            return statement.text(0);
        });
    }
};

inline QStringList titlesOf(const QList<MetaCard>& cards) {
    QStringList titles;
    for (const MetaCard& card : cards)
        titles.append(card.title());
    return titles;
}

inline QStringList sortedTitles(const QList<MetaCard>& cards) {
    QStringList titles = titlesOf(cards);
    titles.sort();
    return titles;
}

inline MetaCard link(const MetaCard& card) {
    return MetaCard(MetaCard::Init{.id = card.id(), .title = card.title()});
}

}  // namespace lumidex::test
