#include "DatabaseWordSearch.h"

#include "HitSegments.h"
#include "core/model/WordMatcher.h"

#include <QMutex>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace lumidex {

namespace {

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

} // namespace

void ensureHasWordFunction(SqliteConnection& connection) {
    sqlite3* handle = connection.handle();
    QMutexLocker lock(&registeredMutex);
    if (registeredConnections().contains(handle))
        return;
    connection.check(sqlite3_create_function_v2(
        handle, kHasWord, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, handle, hasWord, nullptr, nullptr,
        [](void* closed) {
            QMutexLocker forget(&registeredMutex);
            registeredConnections().remove(static_cast<sqlite3*>(closed));
        }));
    registeredConnections().insert(handle);
}

namespace {

constexpr qsizetype kMaxLikeWord = 10000;

// A LIKE pattern that every text holding the word matches, to spare the
// function most rows: ASCII folds only to ASCII and LIKE ignores ASCII case,
// so ASCII stays (escaped) and every other unit becomes "_", as a non-ASCII
// unit may match another that folds alike. Nothing for a word with
// surrogates, which LIKE counts as one character.
std::optional<QString> likePrefilter(const QString& word) {
    // SQLite refuses patterns above 50,000 bytes.
    if (word.size() > kMaxLikeWord)
        return std::nullopt;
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

} // namespace

Statement prepareHoldingWord(DbSession& s, const QString& word, const QString& columns) {
    ensureHasWordFunction(s.connection());
    const std::optional<QString> like = likePrefilter(word);
    Statement statement = s.connection().prepare(
        QStringLiteral("select %2 from meta_card_rows where (title like ?2 escape '\\' and "
                       "%1(title, ?1)) or (content like ?2 escape '\\' and %1(content, ?1)) "
                       "order by updated_at desc, rowid desc")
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

namespace {

bool needsEscape(const QString& word) {
    return word.contains(QLatin1Char('%')) || word.contains(QLatin1Char('_')) ||
           word.contains(QLatin1Char('\\'));
}

// "Does `column` hold the word?" in SQL, with the parameters it needs; they
// are numbered from `first` and bound from `values`.
struct WordTest {
    QString sql;
    QStringList values;
};

WordTest wordTest(const QString& word, const QString& column, int first) {
    const QString like = QStringLiteral("?%1").arg(first);
    if (likeFindsExactly(word)) {
        // Without ESCAPE where nothing needs it: what a plain LIKE search runs.
        const QString escape = needsEscape(word) ? QStringLiteral(" escape '\\'") : QString();
        return {QStringLiteral("%1 like %2%3").arg(column, like, escape), {*likePrefilter(word)}};
    }
    return {QStringLiteral("(%1 like %2 escape '\\' and %3(%1, ?%4))")
                .arg(column, like, QLatin1String(kHasWord))
                .arg(first + 1),
            {likePrefilter(word).value_or(QStringLiteral("%")), word}};
}

Statement prepareBound(DbSession& s, const QString& sql, const QStringList& values) {
    if (sql.contains(QLatin1String(kHasWord)))
        ensureHasWordFunction(s.connection());
    Statement statement = s.connection().prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i + 1), values[i]);
    return statement;
}

// A card found, with what places it in the result.
struct Found {
    qint64 rowid;
    qint64 updatedAt;
    int rank;
};

// Higher rank first, then newest change, then the later insert (the card
// list's order).
QList<qint64> inResultOrder(QList<Found> found) {
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.rowid > b.rowid;
    });
    QList<qint64> rowids;
    rowids.reserve(found.size());
    for (const Found& card : found)
        rowids.append(card.rowid);
    return rowids;
}

} // namespace

bool likeFindsExactly(const QString& word) {
    // LIKE ignores case for ASCII letters only, and the card matcher never
    // folds a non-ASCII unit to an ASCII one: for an ASCII word both find
    // the same runs of ASCII. LIKE ends a text at a NUL, so such a word
    // is left to the function.
    if (word.isEmpty() || word.size() > kMaxLikeWord)
        return false;
    for (const QChar c : word) {
        if (c.unicode() == 0 || c.unicode() >= 128)
            return false;
    }
    return true;
}

QList<qint64> findCardRowidsByOneWord(DbSession& s, const QString& query) {
    const QString word = query.trimmed();
    if (word.isEmpty())
        return {};
    // The rows are found and ranked inside SQLite: no text is copied out.
    const WordTest title = wordTest(word, QStringLiteral("title"), 1);
    const WordTest content = wordTest(word, QStringLiteral("content"), 1);
    Statement statement = prepareBound(
        s,
        QStringLiteral("select rowid, updated_at, %1 from meta_card_rows where %1 or %2")
            .arg(title.sql, content.sql),
        title.values);
    QList<Found> found;
    while (statement.step())
        found.append({statement.integer(0), statement.integer(1), int(statement.integer(2))});
    return inResultOrder(std::move(found));
}

QList<qint64> findCardRowidsByWords(DbSession& s, const QString& query) {
    const QStringList words = queryWords(query);
    QStringList distinct;
    for (const QString& word : words) {
        if (!word.isEmpty() && !distinct.contains(word))
            distinct.append(word);
    }
    // Each word must occur in the title or in the content: a condition
    // every card the matcher finds meets. The cheap built-in tests go first.
    std::stable_partition(distinct.begin(), distinct.end(), likeFindsExactly);
    QStringList terms{QStringLiteral("1")};
    QStringList values;
    for (const QString& word : std::as_const(distinct)) {
        const int first = int(values.size() + 1);
        const WordTest title = wordTest(word, QStringLiteral("title"), first);
        terms.append(QStringLiteral("(%1 or %2)")
                         .arg(title.sql, wordTest(word, QStringLiteral("content"), first).sql));
        values.append(title.values);
    }
    Statement statement = prepareBound(
        s,
        QStringLiteral("select rowid, updated_at, title, content from meta_card_rows where %1")
            .arg(terms.join(QStringLiteral(" and "))),
        values);
    const WordMatcher matcher(words);
    QList<Found> found;
    while (statement.step()) {
        const MatchType type = matcher.match(statement.text(2), statement.text(3));
        if (type != MatchType::miss)
            found.append({statement.integer(0), statement.integer(1), int(type)});
    }
    return inResultOrder(std::move(found));
}

std::optional<MetaCardRow> retrieveMetaCardRowByRowid(DbSession& s, qint64 rowid) {
    Statement statement = s.connection().prepare(
        QStringLiteral("select * from meta_card_rows where rowid = ?1"));
    statement.bind(1, rowid);
    if (!statement.step())
        return std::nullopt;
    return MetaCardRow::fromStatement(statement);
}

} // namespace lumidex
