#pragma once

#include "core/db/MyDatabase.h"
#include "core/model/MetaCard.h"
#include "core/repositories/MetaCardList.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

// One search result: exactly one of the two is set.
struct SearchItem {
    std::optional<QString> tag;
    std::optional<MetaCard> card;
    QString toString() const;
};

// True when the query, without its leading white space, still holds a blank
// (U+0020): a trailing blank makes a query multi-word, a tab does not.
bool isMultiQuery(const QString& query);

// Tag names that the database pattern finds for the lower-cased query, at
// most 50, most recently touched first.
QStringList searchTags(DbSession& s, const QString& query);
// One word: the database's matches, most recently changed first, those with
// the word in their title before the others.
QList<MetaCard> searchCardsByOneWord(DbSession& s, const QString& query);
// The same over the shared list of all cards.
QList<MetaCard> searchCardsByOneWord(const QString& query, const MetaCardList& allCards);
// Several words: every card of `allCards` that holds all words, title
// matches first (by match type), most recently changed first within each.
QList<MetaCard> searchCardsByWords(const QString& query, const MetaCardList& allCards);

class SearchIndexSlot;

// The cards of a whole search, on the database thread: answered by the
// database's search index once it is built; before that, over `allCards` when
// it holds whole contents, else by the database. The same cards in the same
// order every way; cards with the whole content, for their hit lines.
QList<MetaCard> searchCards(DbSession& s, const SearchIndexSlot& slot, const QString& query,
                            const MetaCardList& allCards);

// Whole searches. A database error fails the future and no partial result is
// delivered.
QFuture<QStringList> searchTags(MyDatabase& db, const QString& query);
QFuture<QList<MetaCard>> searchCards(MyDatabase& db, const QString& query,
                                     const MetaCardList& allCards);
// The matching tags (none for a multi-word query), then the matching cards.
QFuture<QList<SearchItem>> search(MyDatabase& db, const QString& query,
                                  const MetaCardList& allCards);

}  // namespace lumidex
