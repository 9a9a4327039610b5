// lumidex-cli search QUERY [--json]: the application's search, tags then cards.
#include "CardStore.h"
#include "CliCommand.h"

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

int runSearch(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        options.expectPositional(1, 1, QStringLiteral("search QUERY [--json]"));
        const QString query = options.positional()[0];
        CardStore store;
        // The whole list is only needed by multi-word queries.
        const MetaCardList all = isMultiQuery(query) ? store.allCards() : MetaCardList();
        const QList<SearchItem> items = search(store.db, query, all).result();

        QStringList tags;
        QList<MetaCard> cards;
        for (const SearchItem& item : items) {
            if (item.tag)
                tags.append(*item.tag);
            else
                cards.append(*item.card);
        }
        if (options.flag(QStringLiteral("--json"))) {
            // Written by hand: the cards keep the key order of the card form.
            QByteArray out = "{\"tags\":" +
                             QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact) +
                             ",\"cards\":[";
            for (qsizetype i = 0; i < cards.size(); ++i)
                out += (i > 0 ? "," : "") + cards[i].toJsonBytes();
            printLine(QString::fromUtf8(out + "]}"));
            return 0;
        }
        for (const QString& tag : tags)
            printLine(plainText(tagHighlight(tag, query)));
        for (const MetaCard& card : cards) {
            printLine(card.id() + QStringLiteral("  ") + plainText(highlight(card.title(), query)));
            if (!card.content().isEmpty()) {
                for (const QString& line : plainText(highlight(card.content(), query)).split(QLatin1Char('\n')))
                    printLine(QStringLiteral("    ") + line);
            }
        }
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("search"),
     QStringLiteral("search QUERY            tags, then cards with their hit lines; --json"),
     runSearch});

}  // namespace
}  // namespace lumidex::cli
