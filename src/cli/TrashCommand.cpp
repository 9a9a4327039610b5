// lumidex-cli trash list|restore ID|empty [--json]
#include "CardStore.h"
#include "CliCommand.h"

namespace lumidex::cli {
namespace {

// Shared by expectPositional and by the final error, so both report the same forms.
const QString kUsage = QStringLiteral("trash list [--json] | trash restore ID | trash empty");

int runTrash(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        // One or two positional arguments pass here. Each action then checks its own count, so
        // "list x" or a bare "restore" falls through to the usage error at the end.
        options.expectPositional(1, 2, kUsage);
        const QString action = options.positional()[0];
        CardStore store;
        if (action == QLatin1String("list") && options.positional().size() == 1) {
            const QList<MetaCard> entries =
                store.db.run([](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); })
                    .result();
            if (options.flag(QStringLiteral("--json"))) {
                printCardsJson(entries);
            } else {
                for (const MetaCard& card : entries)
                    printLine(cardLine(card));
            }
            return 0;
        }
        // The lookup by id and the restore happen in one transaction. An id absent from the trash
        // throws UsageError from inside it.
        if (action == QLatin1String("restore") && options.positional().size() == 2) {
            const QString id = options.positional()[1];
            const auto [entry, restored] =
                store.db
                    .transaction([id](DbSession& s) {
                        for (const MetaCard& candidate : TrashRepository::listDeletedMetaCards(s)) {
                            if (candidate.id() == id)
                                return std::pair{candidate, TrashRepository::restoreDeletedMetaCard(
                                                                s, candidate)};
                        }
                        throw UsageError(QStringLiteral("no card with id %1 in the trash").arg(id));
                    })
                    .result();
            printLine(QStringLiteral("restored: ") + id);
            // When the restored card's title differs from the trashed one, the new title is
            // printed as well.
            if (restored.title() != entry.title())
                printLine(QStringLiteral("Restored as \"%1\"").arg(restored.title()));
            return 0;
        }
        if (action == QLatin1String("empty") && options.positional().size() == 1) {
            // Clears the whole trash and waits for it to finish before reporting.
            store.trash.clear().waitForFinished();
            printLine(QStringLiteral("trash emptied"));
            return 0;
        }
        // Any other action, or a wrong argument count for a known action, ends here.
        throw UsageError(QStringLiteral("usage: ") + kUsage);
    });
}

const CommandRegistration registration(
    {QStringLiteral("trash"),
     QStringLiteral("trash list|restore ID|empty   the deleted cards; --json for list"), runTrash});

} // namespace
} // namespace lumidex::cli
