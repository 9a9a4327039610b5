// lumidex-cli list [--tag NAME] [--limit N] [--json]
#include "CardReading.h"
#include "CardStore.h"
#include "CliCommand.h"

namespace lumidex::cli {
namespace {

int runList(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {QStringLiteral("--tag"), QStringLiteral("--limit")},
                              {QStringLiteral("--json")});
        options.expectPositional(0, 0, QStringLiteral("list [--tag NAME] [--limit N] [--json]"));
        // -1 means no limit. Negative input is rejected below, so no limit is only the default,
        // while --limit 0 prints no cards.
        qsizetype limit = -1;
        if (const auto text = options.value(QStringLiteral("--limit"))) {
            bool ok = false;
            // toLongLong fails on text such as "10x" or an empty value, leaving ok false.
            limit = text->toLongLong(&ok);
            if (!ok || limit < 0)
                throw UsageError(QStringLiteral("--limit needs a whole number >= 0"));
        }
        const std::optional<QString> tag = options.value(QStringLiteral("--tag"));
        const bool json = options.flag(QStringLiteral("--json"));
        CardStore store;
        // A line shows the card's tags; the card form shows its links too.
        const CardParts parts = json ? CardParts::whole : CardParts::withTags;
        const QList<MetaCard> cards =
            store.db.run([=](DbSession& s) { return listCards(s, tag, limit, parts); }).result();
        if (json) {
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
