#pragma once

#include "core/db/DbSession.h"
#include "core/model/MetaCard.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumidex {

// Makes the connection know "lumidex_has_word(text, word)": 1 when the text
// holds the word as the card search matches it (literal, case folded as the
// card matcher folds), else 0. Registered once per connection.
void ensureHasWordFunction(SqliteConnection& connection);

// The statement that finds the rows of meta_card_rows holding the word in
// title or content, newest change first; `columns` are read.
Statement prepareHoldingWord(DbSession& s, const QString& word, const QString& columns);

// Plain cards (no lists) holding the word, newest change first (the later
// insert first among equal times); none for an empty word.
QList<MetaCard> listCardsHoldingWord(DbSession& s, const QString& word);

// ---- Searches that read only the rows they find -------------------------------

// Whether "%word%" as a LIKE pattern (with %, _ and \ escaped) finds exactly
// the texts holding the word as the card matcher finds it.
bool likeFindsExactly(const QString& word);

// The one-word search (the trimmed query) with one statement, as rowids in
// the search's order: cards with the word in their title first, then newest
// change first, then the later insert. None for an empty word.
QList<qint64> findCardRowidsByOneWord(DbSession& s, const QString& query);

// The multi-word search (the query's words): the rows that may match are
// narrowed in SQL, the card matcher decides; rowids of higher match types
// first, then newest change first, then the later insert.
QList<qint64> findCardRowidsByWords(DbSession& s, const QString& query);

std::optional<MetaCardRow> retrieveMetaCardRowByRowid(DbSession& s, qint64 rowid);

} // namespace lumidex
