// lumidex-cli projects [--json]: projects with their card counts, pinned first.
#include "CardStore.h"
#include "CliCommand.h"

#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumidex::cli {
namespace {

// Reads the pinned project ids from the configuration, lists the projects with their counts, and
// orders the list with pinnedFirst keyed on each project's id.
int runProjects(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--json")});
        // Takes no positional arguments; --json is the only flag accepted.
        options.expectPositional(0, 0, QStringLiteral("projects [--json]"));
        CardStore store;
        ConfigRepository configRows(store.db);
        ConfigService config(configRows);
        const QStringList pins = pinnedProjects(config).result();
        const QList<Project> projects = pinnedFirst(
            store.db.run([](DbSession& s) { return ProjectRepository::listProjectsWithCounts(s); })
                .result(),
            pins, [](const Project& project) { return project.id; });
        // Each project's toJson gains "pinned" and "damaged" keys, and the whole array is printed
        // as one compact line.
        if (options.flag(QStringLiteral("--json"))) {
            QJsonArray array;
            for (const Project& project : projects) {
                QJsonObject json = project.toJson();
                json.insert(QStringLiteral("pinned"), pins.contains(project.id));
                json.insert(QStringLiteral("damaged"), project.damaged);
                array.append(json);
            }
            printLine(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
            return 0;
        }
        // "* " marks a pinned project; each line shows id, name and count, plus a note when its
        // folders are damaged.
        for (const Project& project : projects)
            printLine(
                QStringLiteral("%1%2  %3  %4%5")
                    .arg(pins.contains(project.id) ? QStringLiteral("* ") : QString(), project.id,
                         project.name, QString::number(project.count),
                         project.damaged ? QStringLiteral("  (folders damaged)") : QString()));
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("projects"),
     QStringLiteral("projects                projects with card counts, pinned (*) first; --json"),
     runProjects});

} // namespace
} // namespace lumidex::cli
