// lumidex-cli check FILE: is FILE a usable Lumidex backup? Never modifies it.
#include "CliCommand.h"

#include "core/services/DatabaseFileCheck.h"

namespace lumidex::cli {
namespace {

// A negative count means the report found no such table, so it prints as n/a rather than as a
// number.
QString count(qint64 value) {
    return value < 0 ? QStringLiteral("n/a (table absent)") : QString::number(value);
}

// Works in two stages. An unreadable file fails before anything is printed. A readable file prints
// what was found first, then fails with status 1 when report.usable() is false. A wrong argument
// count returns 2, the same status guarded gives to usage errors.
int runCheck(const QStringList& args) {
    if (args.size() != 1) {
        printError(QStringLiteral("usage: check FILE"));
        return 2;
    }
    const QString path = args.first();
    const DatabaseFileReport report = inspectDatabaseFile(path, true);
    if (!report.readable) {
        printError(path + QStringLiteral(": not usable: ") + report.error);
        return 1;
    }
    printLine(QStringLiteral("file: ") + path);
    printLine(QStringLiteral("schema version: ") + QString::number(report.schemaVersion));
    // The table counts are printed only for a Lumidex database; any other file shows just its
    // version and integrity.
    if (report.isLumidexDatabase) {
        printLine(QStringLiteral("cards: ") + count(report.cards));
        printLine(QStringLiteral("tags: ") + count(report.tags));
        printLine(QStringLiteral("projects: ") + count(report.projects));
        printLine(QStringLiteral("trash: ") + count(report.trash));
    }
    printLine(QStringLiteral("integrity: ") + report.integrity);
    if (!report.usable()) {
        printError(path + QStringLiteral(": not usable: ") + report.error);
        return 1;
    }
    printLine(QStringLiteral("usable: yes"));
    return 0;
}

const CommandRegistration registration({QStringLiteral("check"),
                                        QStringLiteral("check FILE           tell whether FILE is a usable Lumidex backup"),
                                        runCheck});

}  // namespace
}  // namespace lumidex::cli
