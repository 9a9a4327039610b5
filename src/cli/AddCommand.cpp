// lumidex-cli add TITLE [CONTENT|-] [--tag NAME]... [--parent TITLE]... [--json]
#include "CardStore.h"
#include "CliCommand.h"

#include "core/editing/SaveCard.h"

#include <cstdio>
#include <unistd.h>

namespace lumidex::cli {
namespace {

const QString kUsage = QStringLiteral(
    "add TITLE [CONTENT|-] [--tag NAME]... [--parent TITLE]... [--json]");

int runAdd(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {QStringLiteral("--tag"), QStringLiteral("--parent")},
                              {QStringLiteral("--json")});
        options.expectPositional(1, 2, kUsage);
        QString content;
        if (options.positional().size() == 2 && options.positional()[1] != QLatin1String("-"))
            content = options.positional()[1];
        else if (options.positional().size() == 2 || !isatty(fileno(stdin)))
            content = readStandardInput();

        MetaCard card(MetaCard::Init{.title = options.positional()[0], .content = content});
        for (const QString& tag : options.values(QStringLiteral("--tag")))
            card.addTag(tag);
        const QStringList parentTitles = options.values(QStringLiteral("--parent"));

        CardStore store;
        const MetaCard saved =
            store.db
                .transaction([card, parentTitles](DbSession& s) mutable {
                    for (const QString& title : parentTitles) {
                        const std::optional<MetaCardRow> parent = s.retrieveMetaCardRowByTitle(title);
                        if (!parent)
                            throw UsageError(QStringLiteral("no parent card titled ") + title);
                        card.addFrom(MetaCard(MetaCard::Init{.id = parent->id, .title = parent->title}));
                    }
                    SaveCardRequest request{card, {}, {}};
                    if (!card.from().isEmpty())
                        request.parentToTouch = card.from().first().id();
                    return saveCard(s, request, QDateTime::currentDateTime());
                })
                .result();
        if (options.flag(QStringLiteral("--json")))
            printLine(QString::fromUtf8(
                (*store.cards.retrieveMetaCardById(saved.id()).result()).toJsonBytes()));
        else
            printLine(saved.id() + QStringLiteral("  ") + saved.title());
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("add"),
     QStringLiteral("add TITLE [CONTENT|-]   new card (content from stdin when absent or -); "
                    "--tag, --parent TITLE repeatable; --json"),
     runAdd});

}  // namespace
}  // namespace lumidex::cli
