#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace lumidex::cli {

// A sub-command of lumidex-cli. Each command lives in its own source file and
// registers itself with a static CommandRegistration, so adding one touches no
// shared file.
struct CliCommand {
    QString name;
    QString usage;   // one line, shown by --help
    std::function<int(const QStringList& args)> run;
};

QList<CliCommand>& commandRegistry();

struct CommandRegistration {
    explicit CommandRegistration(CliCommand command);
};

// Output helpers: everything goes through these so --json and errors stay consistent.
void printLine(const QString& text);
void printError(const QString& text);   // one line on standard error

// The database file chosen with the global --db option; empty means the default file.
QString& selectedDatabasePath();

}  // namespace lumidex::cli
