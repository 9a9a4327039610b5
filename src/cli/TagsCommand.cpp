// lumidex-cli tags [--json]: tags with their card counts, pinned first.
#include "CardStore.h"
#include "CliCommand.h"

#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumidex::cli {
namespace {

// Works like the projects command: pinned tag ids come from the configuration, and the tag list
// with counts is ordered by pinnedFirst keyed on tag.id.
int runTags(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        // Takes no positional arguments; --json is the only flag.
        options.expectPositional(0, 0, QStringLiteral("tags [--json]"));
        CardStore store;
        ConfigRepository configRows(store.db);
        ConfigService config(configRows);
        const QStringList pins = pinnedTags(config).result();
        const QList<Tag> tags = pinnedFirst(
            store.db.run([](DbSession& s) { return MetaCardRepository::listTagWithCounts(s); })
                .result(),
            pins, [](const Tag& tag) { return tag.id; });
        if (options.flag(QStringLiteral("--json"))) {
            QJsonArray array;
            for (const Tag& tag : tags) {
                QJsonObject json = tag.toJson();
                // Each tag's toJson gains a "pinned" key, and the array is printed as one compact
                // line.
                json.insert(QStringLiteral("pinned"), pins.contains(tag.id));
                array.append(json);
            }
            printLine(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
            return 0;
        }
        // The text line shows the tag's name and count after "* " when pinned; the id is not
        // printed, unlike in the projects list.
        for (const Tag& tag : tags)
            printLine(QStringLiteral("%1%2  %3").arg(pins.contains(tag.id) ? QStringLiteral("* ") : QString(),
                                                      tag.name, QString::number(tag.count)));
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("tags"),
     QStringLiteral("tags                    tags with card counts, pinned (*) first; --json"),
     runTags});

}  // namespace
}  // namespace lumidex::cli
