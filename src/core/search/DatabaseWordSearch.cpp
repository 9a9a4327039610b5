#include "DatabaseWordSearch.h"

#include "core/model/WordMatcher.h"

#include <QMutex>
#include <QSet>

#include <sqlite3.h>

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

} // namespace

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

} // namespace lumidex
