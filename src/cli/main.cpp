/*
 * Entry point of the command-line tool: it consumes global options that come before the command
 * name, then looks the name up in commandRegistry() and hands the remaining arguments to that
 * command's run. Only --help and --db are handled here; --help prints the usage sorted by command
 * name and exits 0. No command gives the usage with exit 2, and an unknown name gives exit 2. A
 * std::exception escaping a command prints its message and gives exit 1. The leftover sweep runs
 * only when a command name is present, before the lookup, so it runs even for an unknown name.
 */
#include "CliCommand.h"

#include "core/services/LeftoverSweep.h"
#include "core/util/ProcessSetup.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace lumidex::cli;

namespace {

void printUsage() {
    printLine(QStringLiteral("usage: lumidex-cli [--db FILE] COMMAND [ARGS...]"));
    printLine(QString());
    // A copy is sorted by name, so the help lists commands alphabetically whatever their
    // registration order.
    auto commands = commandRegistry();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    for (const CliCommand& command : commands)
        printLine(QStringLiteral("  ") + command.usage);
}

}  // namespace

int main(int argc, char** argv) {
    lumidex::applyProcessDefaults();
    QCoreApplication app(argc, argv);
    // No organisation name: the data directory is then $XDG_DATA_HOME/lumidex.
    QCoreApplication::setApplicationName(QStringLiteral("lumidex"));

    QStringList args = app.arguments().mid(1);
    // An option other than --help and --db is put back and ends the loop, so it is read as the
    // command name: "--json tags" gives "unknown command '--json'".
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            printUsage();
            return 0;
        }
        if (option == QLatin1String("--db")) {
            if (args.isEmpty()) {
                printError(QStringLiteral("--db needs a file path"));
                return 2;
            }
            // --db may be given more than once; the last path wins.
            selectedDatabasePath() = args.takeFirst();
            continue;
        }
        args.prepend(option);
        break;
    }
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    // What a killed run left behind; cheap when there is nothing.
    lumidex::sweepLeftoversAtStart();
    const QString name = args.takeFirst();
    for (const CliCommand& command : commandRegistry()) {
        if (command.name != name)
            continue;
        // Only std::exception is caught; its message is printed and the exit code is 1.
        try {
            return command.run(args);
        } catch (const std::exception& error) {
            printError(QString::fromUtf8(error.what()));
            return 1;
        }
    }
    printError(QStringLiteral("unknown command '%1' (see --help)").arg(name));
    return 2;
}
