/*
 * Keeps the command registry and the global --db choice as function-local statics, built on first
 * call. This lets CommandRegistration objects in other files append at static initialization
 * whatever their order. Also writes UTF-8 lines to standard output, or to standard error with a
 * fixed prefix.
 */
#include "CliCommand.h"

#include <cstdio>

namespace lumidex::cli {

QList<CliCommand>& commandRegistry() {
    static QList<CliCommand> registry;
    return registry;
}

CommandRegistration::CommandRegistration(CliCommand command) {
    commandRegistry().append(std::move(command));
}

void printLine(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void printError(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // 13 is the byte length of the prefix.
    std::fwrite("lumidex-cli: ", 1, 13, stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

QString& selectedDatabasePath() {
    static QString path;
    return path;
}

}  // namespace lumidex::cli
