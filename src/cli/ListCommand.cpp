// lumidex-cli list [--tag NAME] [--limit N] [--json]
#include "CardStore.h"
#include "CliCommand.h"

namespace lumidex::cli {
namespace {

int runList(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {QStringLiteral("--tag"), QStringLiteral("--limit")},
                              {QStringLiteral("--json")});
        options.expectPositional(0, 0, QStringLiteral("list [--tag NAME] [--limit N] [--json]"));
        qsizetype limit = -1;
        if (const auto text = options.value(QStringLiteral("--limit"))) {
            bool ok = false;
            limit = text->toLongLong(&ok);
            if (!ok || limit < 0)
                throw UsageError(QStringLiteral("--limit needs a whole number >= 0"));
        }
        CardStore store;
        QList<MetaCard> cards = store.allCards().cards();
        if (const auto tag = options.value(QStringLiteral("--tag")))
            cards = store.cards.listMetaCardsByTag(*tag, cards).result();
        if (limit >= 0 && cards.size() > limit)
            cards.resize(limit);
        if (options.flag(QStringLiteral("--json"))) {
            printCardsJson(cards);
        } else {
            for (const MetaCard& card : cards)
                printLine(cardLine(card));
        }
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("list"),
     QStringLiteral("list                    cards, newest first; --tag NAME, --limit N, --json"),
     runList});

}  // namespace
}  // namespace lumidex::cli
