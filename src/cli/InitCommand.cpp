// lumidex-cli [--db FILE] init: creates or upgrades the database and reports it.
#include "CliCommand.h"
#include "DatabasePath.h"

#include "core/db/MyDatabase.h"
#include "core/db/Schema.h"

#include <QFileInfo>

namespace lumidex::cli {
namespace {

int runInit(const QStringList& args) {
    // Takes no Options: any argument at all is refused with status 2.
    if (!args.isEmpty()) {
        printError(QStringLiteral("init takes no arguments"));
        return 2;
    }
    // Opening the database creates or upgrades the file; the schema version is read back
    // afterwards from the connection.
    MyDatabase db(databasePathToCreate());
    const int version = db.run([](DbSession& session) {
                              return session.connection().userVersion();
                          }).result();
    printLine(QStringLiteral("database: ") + QFileInfo(db.path()).absoluteFilePath());
    printLine(QStringLiteral("schema version: ") + QString::number(version));
    // A version above the one this build knows was written by a newer Lumidex. It is reported and
    // left unchanged, not downgraded.
    if (version > schema::kVersion)
        printLine(QStringLiteral("note: written by a newer Lumidex; left unchanged"));
    return 0;
}

const CommandRegistration registration({QStringLiteral("init"),
                                        QStringLiteral("init                 create or upgrade the database, print its path and version"),
                                        runInit});

}  // namespace
}  // namespace lumidex::cli
