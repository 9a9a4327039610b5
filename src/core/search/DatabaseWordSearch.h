#pragma once

#include "core/db/DbSession.h"
#include "core/model/MetaCard.h"

#include <QList>
#include <QString>

namespace lumidex {

// Makes the connection know "lumidex_has_word(text, word)": 1 when the text
// holds the word as the card search matches it (literal, case folded as the
// card matcher folds), else 0. Registered once per connection.
void ensureHasWordFunction(SqliteConnection& connection);

// The statement that finds the rows of meta_card_rows holding the word in
// title or content, newest change first; `columns` are read.
Statement prepareHoldingWord(DbSession& s, const QString& word, const QString& columns);

// Plain cards (no lists) holding the word, newest change first; none for an
// empty word.
QList<MetaCard> listCardsHoldingWord(DbSession& s, const QString& word);

} // namespace lumidex
