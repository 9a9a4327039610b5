#pragma once

#include <QString>

namespace lumidex::cli {

// The database file chosen with --db, or the application's own file.
QString databasePath();

// The database path for a command that reads or changes cards: the file
// must exist, since opening it would otherwise create an empty database
// where a mistyped path was meant. Throws with one line otherwise.
QString existingDatabasePath();

// The database path for init, which creates the file but not a folder
// named with --db.
QString databasePathToCreate();

} // namespace lumidex::cli
