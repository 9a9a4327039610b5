#include "Search.h"

#include "HitSegments.h"
#include "core/model/WordMatcher.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Background.h"

#include <QMutex>
#include <QSet>

#include <sqlite3.h>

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

// SQL's LIKE ignores case for ASCII only and takes "%" and "_" as wildcards;
// one-word search instead asks this function, which matches exactly as the
// multi-word search does: literal text, case folded by the card matcher.
constexpr const char* kHasWord = "lumidex_has_word";

QString textArgument(sqlite3_value* value) {
    const auto* data = static_cast<const QChar*>(sqlite3_value_text16(value));
    return QString::fromRawData(data, sqlite3_value_bytes16(value) / 2);
}

void hasWord(sqlite3_context* context, int, sqlite3_value** argv) {
    const QString text = textArgument(argv[0]);
    // SQLite keeps the matcher while the statement's word stays the same, so
    // it is built once per search, not once per row. It may drop it at once,
    // so the matcher is handed over only after its last use here.
    if (const auto* cached = static_cast<const WordMatcher*>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, cached->match(text, QString()) == MatchType::titleOnly);
        return;
    }
    auto matcher = std::make_unique<WordMatcher>(QStringList{QString(textArgument(argv[1]))});
    sqlite3_result_int(context, matcher->match(text, QString()) == MatchType::titleOnly);
    sqlite3_set_auxdata(context, 1, matcher.release(),
                        [](void* p) { delete static_cast<WordMatcher*>(p); });
}

// Connections that have the function. SQLite drops a connection's functions
// when it closes; the destructor callback forgets the handle then, so a new
// connection at the same address registers again.
QMutex registeredMutex;
QSet<sqlite3*>& registeredConnections() {
    static QSet<sqlite3*> handles;
    return handles;
}

void ensureHasWordFunction(SqliteConnection& connection) {
    sqlite3* handle = connection.handle();
    QMutexLocker lock(&registeredMutex);
    if (registeredConnections().contains(handle))
        return;
    connection.check(sqlite3_create_function_v2(
        handle, kHasWord, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, handle, hasWord, nullptr,
        nullptr, [](void* closed) {
            QMutexLocker forget(&registeredMutex);
            registeredConnections().remove(static_cast<sqlite3*>(closed));
        }));
    registeredConnections().insert(handle);
}

// A LIKE pattern that every text holding the word matches, to spare the
// function most rows: ASCII folds only to ASCII and LIKE ignores ASCII case,
// so ASCII stays (escaped) and every other unit becomes "_", as a non-ASCII
// unit may match another that folds alike. Nothing for a word with
// surrogates, which LIKE counts as one character.
std::optional<QString> likePrefilter(const QString& word) {
    QString pattern = QStringLiteral("%");
    for (const QChar c : word) {
        if (c.isSurrogate())
            return std::nullopt;
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c.unicode() < 128 ? c : QLatin1Char('_');
    }
    return pattern + QLatin1Char('%');
}

// The statement that finds the rows holding the word; `columns` are read.
Statement prepareHoldingWord(DbSession& s, const QString& word, const QString& columns) {
    ensureHasWordFunction(s.connection());
    const std::optional<QString> like = likePrefilter(word);
    Statement statement = s.connection().prepare(
        QStringLiteral("select %2 from meta_card_rows where (title like ?2 escape '\\' and "
                       "%1(title, ?1)) or (content like ?2 escape '\\' and %1(content, ?1)) "
                       "order by updated_at desc")
            .arg(QLatin1String(kHasWord), columns));
    statement.bind(1, word);
    statement.bind(2, like.value_or(QStringLiteral("%")));
    return statement;
}

QList<MetaCard> listCardsHoldingWord(DbSession& s, const QString& word) {
    QList<MetaCard> cards;
    if (word.isEmpty())
        return cards;
    Statement statement = prepareHoldingWord(s, word, QStringLiteral("*"));
    while (statement.step())
        cards.append(MetaCard::fromRow(MetaCardRow::fromStatement(statement)));
    return cards;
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
