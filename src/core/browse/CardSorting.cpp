/*
 * Maps each card to one 64-bit key per sort mode and orders lists by that key. sortCards computes
 * every key once, stable-sorts (key, index) pairs, then moves the cards into a new list in that
 * order. Missing times become the smallest qint64.
 */
#include "CardSorting.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace lumidex {

namespace {

// A missing time becomes the lowest possible value, so it sorts before any real time: first when
// ascending, last when descending.
qint64 timeKey(const std::optional<QDateTime>& time) {
    return time ? time->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

QString cardSortModeName(CardSortMode mode) {
    const char* name = "random";
    switch (mode) {
    case CardSortMode::random:
        name = "random";
        break;
    case CardSortMode::updatedAt:
        name = "updatedAt";
        break;
    case CardSortMode::contentLength:
        name = "contentLength";
        break;
    case CardSortMode::linkCount:
        name = "linkCount";
        break;
    case CardSortMode::backlinkCount:
        name = "backlinkCount";
        break;
    case CardSortMode::parentCount:
        name = "parentCount";
        break;
    case CardSortMode::childCount:
        name = "childCount";
        break;
    case CardSortMode::createdAt:
        name = "createdAt";
        break;
    }
    // For example, updatedAt gives "CardSortMode.updatedAt". The "random" default covers a value
    // outside the listed cases.
    return QStringLiteral("CardSortMode.") + QLatin1String(name);
}

qint64 cardSortKey(const MetaCard& card, CardSortMode mode) {
    switch (mode) {
    case CardSortMode::random:
        return 0;
    case CardSortMode::updatedAt:
        return timeKey(card.updatedAt());
    case CardSortMode::contentLength:
        return card.contentLength();
    case CardSortMode::linkCount:
        return card.references().size();
    case CardSortMode::backlinkCount:
        return card.referenced().size();
    case CardSortMode::parentCount:
        return card.from().size();
    case CardSortMode::childCount:
        return card.to().size();
    case CardSortMode::createdAt:
        return timeKey(card.createdAt());
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

QList<MetaCard> sortCards(QList<MetaCard> cards, CardSortMode mode, bool ascending) {
    if (mode == CardSortMode::random || cards.size() < 2)
        return cards;
    // Keys once per card, not once per comparison: lists run to 100,000 cards.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(cards.size()));
    for (qsizetype i = 0; i < cards.size(); ++i)
        keys.emplace_back(cardSortKey(cards.at(i), mode), i);
    // The comparison looks only at the key, and stable_sort keeps equal keys in index order.
    // Descending swaps the operands rather than using >, which keeps a strict ordering. For
    // example, keys [3, 1, 3] sorted descending give indices 0, 2, 1.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    QList<MetaCard> sorted;
    sorted.reserve(cards.size());
    for (const auto& key : keys)
        sorted.append(std::move(cards[key.second]));
    return sorted;
}

} // namespace lumidex
