#pragma once

#include "core/db/DbSession.h"
#include "core/model/MetaCard.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumidex::cli {

// How much of a card beside its row a command prints.
enum class CardParts {
    row,      // title, content, times
    withTags, // and its tags
    whole,    // and its tags and its four link lists, as the card form shows them
};

// Cards for `rows`, in row order, with the parts asked for; the links are
// read for these cards only (for every card when `everyCard`, where reading
// whole link tables is cheaper than naming each card).
QList<MetaCard> cardsOfRows(DbSession& s, const QList<MetaCardRow>& rows, CardParts parts,
                            bool everyCard = false);

// The card list's order (newest change first, the later insert first among
// equal times), only the cards tagged `tag` when given, the first `limit`
// cards (all when negative).
QList<MetaCard> listCards(DbSession& s, const std::optional<QString>& tag, qsizetype limit,
                          CardParts parts);

} // namespace lumidex::cli
