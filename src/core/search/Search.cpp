#include "Search.h"

#include "HitSegments.h"
#include "core/model/WordMatcher.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Background.h"


#include <algorithm>
#include <limits>
#include <utility>

namespace lumidex {

namespace {

qint64 updatedMillis(const MetaCard& card) {
    return card.updatedAt() ? card.updatedAt()->toMSecsSinceEpoch()
                            : std::numeric_limits<qint64>::min();
}

// The sort key is computed once per card: a local time's conversion to the
// epoch is costly enough to dominate a comparison sort of 100,000 cards.
void sortNewestFirst(QList<MetaCard>& cards) {
    QList<std::pair<qint64, MetaCard>> keyed;
    keyed.reserve(cards.size());
    for (const MetaCard& card : cards)
        keyed.append({updatedMillis(card), card});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        cards[i] = keyed.at(i).second;
}

QList<SearchItem> toItems(const QStringList& tags, const QList<MetaCard>& cards) {
    QList<SearchItem> items;
    items.reserve(tags.size() + cards.size());
    for (const QString& tag : tags)
        items.append(SearchItem{tag, std::nullopt});
    for (const MetaCard& card : cards)
        items.append(SearchItem{std::nullopt, card});
    return items;
}

}  // namespace

QString SearchItem::toString() const {
    return QStringLiteral("SearchItem{tag: %1, card: %2}")
        .arg(tag.value_or(QStringLiteral("null")),
             card ? card->toString() : QStringLiteral("null"));
}

bool isMultiQuery(const QString& query) {
    qsizetype start = 0;
    while (start < query.size() && query.at(start).isSpace())
        ++start;
    return query.indexOf(QLatin1Char(' '), start) >= 0;
}

QStringList searchTags(DbSession& s, const QString& query) {
    return MetaCardRepository::listTagNamesByFuzzyName(s, query.toLower());
}

QList<MetaCard> searchCardsByOneWord(DbSession& s, const QString& query) {
    const QString word = query.trimmed().toLower();
    QList<MetaCard> cards = MetaCardRepository::listMetaCardsBySearch(s, word);
    sortNewestFirst(cards);
    std::stable_partition(cards.begin(), cards.end(), [&](const MetaCard& card) {
        return card.title().toLower().contains(word);
    });
    return cards;
}

QList<MetaCard> searchCardsByWords(const QString& query, const MetaCardList& allCards) {
    const WordMatcher matcher(queryWords(query));
    struct Ranked {
        MetaCard card;
        int rank;
        qint64 updated;
    };
    QList<Ranked> found;
    for (const MetaCard& card : allCards) {
        const MatchType type = card.match(matcher);
        if (type != MatchType::miss)
            found.append({card, int(type), updatedMillis(card)});
    }
    // Higher match types first (title matches lead), then the most recently
    // changed, ties in the shared list's order.
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return a.updated > b.updated;
    });
    QList<MetaCard> cards;
    cards.reserve(found.size());
    for (const Ranked& ranked : found)
        cards.append(ranked.card);
    return cards;
}

QFuture<QStringList> searchTags(MyDatabase& db, const QString& query) {
    return db.run([query](DbSession& s) { return searchTags(s, query); });
}

QFuture<QList<MetaCard>> searchCards(MyDatabase& db, const QString& query,
                                     const MetaCardList& allCards) {
    if (query.trimmed().contains(QLatin1Char(' ')))
        return runInBackground([query, allCards] { return searchCardsByWords(query, allCards); });
    return db.run([query](DbSession& s) { return searchCardsByOneWord(s, query); });
}

QFuture<QList<SearchItem>> search(MyDatabase& db, const QString& query,
                                  const MetaCardList& allCards) {
    if (isMultiQuery(query)) {
        if (query.trimmed().contains(QLatin1Char(' ')))
            return runInBackground(
                [query, allCards] { return toItems({}, searchCardsByWords(query, allCards)); });
        // A single word followed by a blank: no tags, the word from the database.
        return db.run(
            [query](DbSession& s) { return toItems({}, searchCardsByOneWord(s, query)); });
    }
    return db.run([query](DbSession& s) {
        const QStringList tags = searchTags(s, query);
        return toItems(tags, searchCardsByOneWord(s, query));
    });
}

}  // namespace lumidex
