#include "Search.h"

#include "DatabaseWordSearch.h"
#include "HitSegments.h"
#include "core/model/WordMatcher.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Background.h"

#include <algorithm>
#include <limits>
#include <memory>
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

namespace {

// Newest first, then the cards with the word in their title before the others.
void orderOneWordResult(QList<MetaCard>& cards, const WordMatcher& matcher) {
    sortNewestFirst(cards);
    std::stable_partition(cards.begin(), cards.end(), [&](const MetaCard& card) {
        return matcher.match(card.title(), QString()) == MatchType::titleOnly;
    });
}

}  // namespace

QList<MetaCard> searchCardsByOneWord(DbSession& s, const QString& query) {
    const QString word = query.trimmed();
    QList<MetaCard> cards = listCardsHoldingWord(s, word);
    orderOneWordResult(cards, WordMatcher({word}));
    return cards;
}

QList<MetaCard> searchCardsByOneWord(const QString& query, const MetaCardList& allCards) {
    const QString word = query.trimmed();
    QList<MetaCard> cards;
    if (word.isEmpty())
        return cards;
    const WordMatcher matcher({word});
    for (const MetaCard& card : allCards) {
        if (card.match(matcher) != MatchType::miss)
            cards.append(card);
    }
    orderOneWordResult(cards, matcher);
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
    // The shared list answers as the database would, without reading and
    // converting every row's text on the database thread.
    if (!allCards.isEmpty())
        return runInBackground([query, allCards] { return searchCardsByOneWord(query, allCards); });
    return db.run([query](DbSession& s) { return searchCardsByOneWord(s, query); });
}

QFuture<QList<SearchItem>> search(MyDatabase& db, const QString& query,
                                  const MetaCardList& allCards) {
    // The cards, once the tags are known (none for a multi-word query).
    const auto withCards = [&db, query, allCards](const QStringList& tags) {
        return searchCards(db, query, allCards).then([tags](const QList<MetaCard>& cards) {
            return toItems(tags, cards);
        });
    };
    if (isMultiQuery(query))
        return withCards({});
    return searchTags(db, query).then([withCards](const QStringList& tags) {
        return withCards(tags);
    }).unwrap();
}

}  // namespace lumidex
