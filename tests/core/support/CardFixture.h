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
