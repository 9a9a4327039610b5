#include "Search.h"

#include "DatabaseWordSearch.h"
#include "HitSegments.h"
#include "SearchIndexSlot.h"
#include "core/model/WordMatcher.h"
#include "core/repositories/MetaCardRepository.h"

#include <QSet>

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
QList<MetaCard> orderOneWordResult(const QList<std::pair<MetaCard, bool>>& found) {
    QList<MetaCard> cards;
    cards.reserve(found.size());
    for (const auto& entry : found)
        cards.append(entry.first);
    sortNewestFirst(cards);
    QSet<QString> inTitle;
    for (const auto& [card, titleHit] : found) {
        if (titleHit)
            inTitle.insert(card.id());
    }
    std::stable_partition(cards.begin(), cards.end(),
                          [&](const MetaCard& card) { return inTitle.contains(card.id()); });
    return cards;
}

// Higher match types first (title matches lead), then the most recently
// changed, ties in the shared list's order.
QList<MetaCard> rankByMatch(const QList<std::pair<MetaCard, MatchType>>& found) {
    struct Ranked {
        MetaCard card;
        int rank;
        qint64 updated;
    };
    QList<Ranked> ranked;
    ranked.reserve(found.size());
    for (const auto& [card, type] : found)
        ranked.append({card, int(type), updatedMillis(card)});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return a.updated > b.updated;
    });
    QList<MetaCard> cards;
    cards.reserve(ranked.size());
    for (const Ranked& entry : ranked)
        cards.append(entry.card);
    return cards;
}

// The search over the index, in the order of its list: the same cards, in the
// same order, as the functions over a full list.
QList<MetaCard> searchIndexed(const SearchIndexSlot::Generation& generation, bool multi,
                              const QStringList& words) {
    const QHash<QString, MatchType> types = generation.index->match(words);
    // The hits in list order, found by id rather than by a walk of the list.
    QList<std::pair<qsizetype, MatchType>> positions;
    positions.reserve(types.size());
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        const qsizetype position = generation.list.indexOf(it.key());
        if (position >= 0)
            positions.append({position, it.value()});
    }
    std::sort(positions.begin(), positions.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (multi) {
        QList<std::pair<MetaCard, MatchType>> found;
        found.reserve(positions.size());
        for (const auto& [position, type] : std::as_const(positions))
            found.append({generation.list.at(position), type});
        return rankByMatch(found);
    }
    QList<std::pair<MetaCard, bool>> found;
    found.reserve(positions.size());
    for (const auto& [position, type] : std::as_const(positions))
        found.append({generation.list.at(position), type == MatchType::titleOnly});
    return orderOneWordResult(found);
}

bool isComplete(const MetaCardList& cards) {
    return std::all_of(cards.begin(), cards.end(),
                       [](const MetaCard& card) { return card.isContentComplete(); });
}

}  // namespace

QList<MetaCard> searchCardsByOneWord(DbSession& s, const QString& query) {
    const QString word = query.trimmed();
    const WordMatcher matcher({word});
    QList<std::pair<MetaCard, bool>> found;
    for (const MetaCard& card : listCardsHoldingWord(s, word))
        found.append({card, matcher.match(card.title(), QString()) == MatchType::titleOnly});
    return orderOneWordResult(found);
}

QList<MetaCard> searchCardsByOneWord(const QString& query, const MetaCardList& allCards) {
    const QString word = query.trimmed();
    if (word.isEmpty())
        return {};
    const WordMatcher matcher({word});
    QList<std::pair<MetaCard, bool>> found;
    for (const MetaCard& card : allCards) {
        const MatchType type = card.match(matcher);
        if (type != MatchType::miss)
            found.append({card, type == MatchType::titleOnly});
    }
    return orderOneWordResult(found);
}

QList<MetaCard> searchCardsByWords(const QString& query, const MetaCardList& allCards) {
    const WordMatcher matcher(queryWords(query));
    QList<std::pair<MetaCard, MatchType>> found;
    for (const MetaCard& card : allCards) {
        const MatchType type = card.match(matcher);
        if (type != MatchType::miss)
            found.append({card, type});
    }
    return rankByMatch(found);
}

QList<MetaCard> searchCards(DbSession& s, const SearchIndexSlot& slot, const QString& query,
                            const MetaCardList& allCards) {
    const bool multi = query.trimmed().contains(QLatin1Char(' '));
    const QStringList words = multi ? queryWords(query) : QStringList{query.trimmed()};
    if (!multi && words.front().isEmpty())
        return {};
    const SearchIndexSlot::Generation generation = slot.current();
    if (generation.index && CardSearchIndex::canAnswer(words)) {
        QList<MetaCard> cards = searchIndexed(generation, multi, words);
        // Hit lines are looked for in the whole text.
        MetaCardRepository::completeContents(s, cards);
        return cards;
    }
    // No index yet: a full list answers as the index would, else the database.
    if (!allCards.isEmpty() && isComplete(allCards))
        return multi ? searchCardsByWords(query, allCards) : searchCardsByOneWord(query, allCards);
    if (!multi)
        return searchCardsByOneWord(s, query);
    return searchCardsByWords(query, MetaCardRepository::listAllMetaCards(s));
}

QFuture<QStringList> searchTags(MyDatabase& db, const QString& query) {
    return db.run([query](DbSession& s) { return searchTags(s, query); });
}

QFuture<QList<MetaCard>> searchCards(MyDatabase& db, const QString& query,
                                     const MetaCardList& allCards) {
    // On the database thread, which owns the index and patches it in order
    // with the writes.
    return db.run([slot = db.searchIndexSlot(), query, allCards](DbSession& s) {
        return searchCards(s, *slot, query, allCards);
    });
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
