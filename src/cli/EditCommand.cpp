// lumidex-cli edit ID [--title T] [--content C|-] [--tag NAME]... [--no-tags] [--json]
#include "CardStore.h"
#include "CliCommand.h"

#include "core/db/DatabaseError.h"
#include "core/editing/SaveCard.h"

namespace lumidex::cli {
namespace {

const QString kUsage = QStringLiteral(
    "edit ID [--title TITLE] [--content TEXT|-] [--tag NAME]... [--no-tags] [--json]");

int runEdit(const QStringList& args) {
    return guarded([&] {
        const Options options(
            args, {QStringLiteral("--title"), QStringLiteral("--content"), QStringLiteral("--tag")},
            {QStringLiteral("--json"), QStringLiteral("--no-tags")});
        options.expectPositional(1, 1, kUsage);
        const QString id = options.positional()[0];
        const std::optional<QString> title = options.value(QStringLiteral("--title"));
        std::optional<QString> content = options.value(QStringLiteral("--content"));
        // A content of exactly "-" means standard input, which is read before the database is
        // opened.
        if (content && *content == QLatin1String("-"))
            content = readStandardInput();
        const QStringList tags = options.values(QStringLiteral("--tag"));
        const bool clearTags = options.flag(QStringLiteral("--no-tags"));
        // At least one change is required. Only absence is tested, so --title "" counts as a
        // change.
        if (!title && !content && tags.isEmpty() && !clearTags)
            throw UsageError(QStringLiteral("nothing to change; usage: ") + kUsage);
        if (clearTags && !tags.isEmpty())
            throw UsageError(QStringLiteral("--no-tags and --tag exclude each other"));

        CardStore store;
        // The card is read, changed and saved in one transaction.
        const MetaCard saved =
            store.db
                .transaction([=](DbSession& s) {
                    std::optional<MetaCard> card = MetaCardRepository::retrieveMetaCardById(s, id);
                    // An unknown id throws a UsageError.
                    if (!card)
                        throw UsageError(QStringLiteral("no card with id ") + id);
                    if (title)
                        card->setTitle(*title);
                    if (content)
                        card->setContent(*content);
                    // Tags are replaced, not merged: the list is cleared and then each --tag is
                    // added, so --no-tags leaves none. Without either option the tags stay as they
                    // were.
                    if (clearTags || !tags.isEmpty()) {
                        card->setTags({});
                        for (const QString& tag : tags)
                            card->addTag(tag);
                    }
                    // The save is stamped with the current time.
                    return saveCard(s, {*card, {}, {}}, QDateTime::currentDateTime());
                })
                .result();
        // --json reads the card back through the repository after the transaction, so the printed
        // form is the stored one.
        if (options.flag(QStringLiteral("--json")))
            printLine(QString::fromUtf8(
                (*store.cards.retrieveMetaCardById(saved.id()).result()).toJsonBytes()));
        else
            printLine(saved.id() + QStringLiteral("  ") + saved.title());
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("edit"),
     QStringLiteral("edit ID                 change title (--title), content (--content, - for "
                    "stdin), tags (--tag..., --no-tags); --json"),
     runEdit});

}  // namespace
}  // namespace lumidex::cli
