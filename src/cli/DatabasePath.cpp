/*
 * Resolves the database file from the global --db choice or the application default, and checks it
 * before it is opened. Commands that read cards need an existing file that is not a folder. init
 * may create the file, but only inside an existing folder when --db names one. Every failure
 * throws a runtime_error naming the absolute path and the reason.
 */
#include "DatabasePath.h"

#include "CliCommand.h"
#include "core/services/DatabaseService.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace lumidex::cli {

namespace {

// [[noreturn]] lets callers continue without a return path after calling it.
[[noreturn]] void refuse(const QFileInfo& file, const QString& reason) {
    throw std::runtime_error((QStringLiteral("cannot open database ") + file.absoluteFilePath() +
                              QStringLiteral(": ") + reason)
                                 .toStdString());
}

void requireFolder(const QFileInfo& file) {
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        refuse(file, QStringLiteral("no folder ") + folder.absoluteFilePath());
}

} // namespace

QString databasePath() {
    return selectedDatabasePath().isEmpty() ? DatabaseService::getDatabaseFilePath()
                                            : selectedDatabasePath();
}

QString existingDatabasePath() {
    const QString path = databasePath();
    const QFileInfo file(path);
    // For a missing file the folder is checked first, so a wrong folder is reported rather than
    // just the missing file.
    if (!file.exists()) {
        requireFolder(file);
        refuse(file, QStringLiteral("no such file (init creates one)"));
    }
    if (file.isDir())
        refuse(file, QStringLiteral("a folder, not a database file"));
    return path;
}

QString databasePathToCreate() {
    const QString path = databasePath();
    // The application's own folder is made on first use.
    if (!selectedDatabasePath().isEmpty())
        requireFolder(QFileInfo(path));
    if (QFileInfo(path).isDir())
        refuse(QFileInfo(path), QStringLiteral("a folder, not a database file"));
    return path;
}

} // namespace lumidex::cli
