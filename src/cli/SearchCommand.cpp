// lumidex-cli search QUERY [--json]: the application's search, tags then cards.
#include "CardReading.h"
#include "CardStore.h"
#include "CliCommand.h"
#include "OneWordHighlight.h"

#include "core/search/DatabaseWordSearch.h"
#include "core/search/HitSegments.h"
#include "core/search/Search.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumidex::cli {
namespace {

QString plainText(const HighlightedText& text) {
    QString out;
    for (const HitSegment& segment : text.segments)
        out += segment.kind == SegmentKind::hit ? QStringLiteral("[") + segment.text + QStringLiteral("]")
                                                : segment.text;
    return out;
}

// As the application decides: a blank inside the trimmed query makes a
// multi-word search of the cards.
QList<qint64> findCards(DbSession& s, const QString& query) {
    if (query.trimmed().contains(QLatin1Char(' ')))
        return findCardRowidsByWords(s, query);
    return findCardRowidsByOneWord(s, query);
}

// A result is read and printed one card after the other: the hit lines of a
// common word reach megabytes.
void printCard(const MetaCardRow& card, const QString& query) {
    printLine(card.id + QStringLiteral("  ") + plainText(oneWordHighlight(card.title, query)));
    if (card.content.isEmpty())
        return;
    for (const QString& line :
         plainText(oneWordHighlight(card.content, query)).split(QLatin1Char('\n')))
        printLine(QStringLiteral("    ") + line);
}

void printJson(const QStringList& tags, const QList<MetaCard>& cards) {
    // Written by hand: the cards keep the key order of the card form.
    QByteArray out = "{\"tags\":" +
                     QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact) +
                     ",\"cards\":[";
    for (qsizetype i = 0; i < cards.size(); ++i)
        out += (i > 0 ? "," : "") + cards[i].toJsonBytes();
    printLine(QString::fromUtf8(out + "]}"));
}

int runSearch(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        options.expectPositional(1, 1, QStringLiteral("search QUERY [--json]"));
        const QString query = options.positional()[0];
        const bool json = options.flag(QStringLiteral("--json"));
        CardStore store;
        store.db
            .run([query, json](DbSession& s) {
                // One snapshot for the search and the reading of its cards.
                s.transaction([&] {
                    const QStringList tags =
                        isMultiQuery(query) ? QStringList() : searchTags(s, query);
                    const QList<qint64> found = findCards(s, query);
                    if (!json) {
                        for (const QString& tag : tags)
                            printLine(plainText(tagHighlight(tag, query)));
                    }
                    QList<MetaCardRow> rows;
                    for (const qint64 rowid : found) {
                        std::optional<MetaCardRow> row = retrieveMetaCardRowByRowid(s, rowid);
                        if (!row)
                            throw std::logic_error("a found card vanished");
                        if (json)
                            rows.append(std::move(*row));
                        else
                            printCard(*row, query);
                    }
                    if (json)
                        printJson(tags, cardsOfRows(s, rows, CardParts::whole));
                });
            })
            .waitForFinished();
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("search"),
     QStringLiteral("search QUERY            tags, then cards with their hit lines; --json"),
     runSearch});

}  // namespace
}  // namespace lumidex::cli
