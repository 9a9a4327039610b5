// lumidex-cli show ID|TITLE [--json]
#include "CardStore.h"
#include "CliCommand.h"

namespace lumidex::cli {
namespace {

// Looks the key up as an id first and then as a title, both in one database run. A key matching
// neither prints an error and gives exit 1.
int runShow(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        options.expectPositional(1, 1, QStringLiteral("show ID|TITLE [--json]"));
        const QString key = options.positional()[0];
        CardStore store;
        const std::optional<MetaCard> card =
            store.db
                .run([key](DbSession& s) -> std::optional<MetaCard> {
                    // The id lookup comes first, so a key that is one card's id and another card's
                    // title gives the card with that id.
                    if (auto byId = MetaCardRepository::retrieveMetaCardById(s, key))
                        return byId;
                    const std::optional<MetaCardRow> row = s.retrieveMetaCardRowByTitle(key);
                    if (!row)
                        return std::nullopt;
                    // A row found by title is turned into a full card with supplyRowToMetaCard in
                    // the same session.
                    return MetaCardRepository::supplyRowToMetaCard(s, *row);
                })
                .result();
        if (!card) {
            printError(QStringLiteral("no card with id or title ") + key);
            return 1;
        }
        // --json prints the card's own JSON bytes; otherwise printCardDetails formats it.
        if (options.flag(QStringLiteral("--json")))
            printLine(QString::fromUtf8(card->toJsonBytes()));
        else
            printCardDetails(*card);
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("show"),
     QStringLiteral("show ID|TITLE           a card with tags, parents, children, references, "
                    "backlinks; --json"),
     runShow});

}  // namespace
}  // namespace lumidex::cli
