// lumidex-cli delete ID: moves a card to the trash.
#include "CardStore.h"
#include "CliCommand.h"

#include "core/editing/DeleteCard.h"

namespace lumidex::cli {
namespace {

// No options are accepted, so any "--x" fails as unknown. waitForFinished blocks until the move is
// done; if it fails, the exception goes to guarded and the success line is not printed.
int runDelete(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {});
        options.expectPositional(1, 1, QStringLiteral("delete ID"));
        CardStore store;
        deleteCardToTrash(store.db, store.projects, options.positional()[0]).waitForFinished();
        printLine(QStringLiteral("moved to the trash: ") + options.positional()[0]);
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("delete"),
     QStringLiteral("delete ID               move a card to the trash (refused while referenced)"),
     runDelete});

}  // namespace
}  // namespace lumidex::cli
