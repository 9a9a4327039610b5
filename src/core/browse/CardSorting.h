#pragma once

#include "core/model/MetaCard.h"

#include <QList>
#include <QString>

namespace lumidex {

// How a sortable card list is ordered. `random` keeps the order the list
// has; `createdAt` is never offered in the menu.
enum class CardSortMode {
    random,
    updatedAt,
    contentLength,
    linkCount,
    backlinkCount,
    parentCount,
    childCount,
    createdAt,
};

// "CardSortMode." + the value's name.
QString cardSortModeName(CardSortMode mode);

// The number a card sorts by in `mode` (times as milliseconds since the
// epoch; a card without the time sorts as the earliest). 0 for `random`.
qint64 cardSortKey(const MetaCard& card, CardSortMode mode);

// The cards by their key, largest first unless `ascending`; `random` returns
// them as they are. The argument is a copy, so the caller's list keeps its
// order. Cards with equal keys keep their relative order.
QList<MetaCard> sortCards(QList<MetaCard> cards, CardSortMode mode, bool ascending);

} // namespace lumidex
