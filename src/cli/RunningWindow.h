#pragma once

#include <QString>

namespace lumidex::cli {

class Options;

// What a whole-database replacement prints while a window holds the chosen
// database.
inline const QString kRunningWindowMessage =
    QStringLiteral("Lumidex is running on this database; close it or use --force");

// True, after printing kRunningWindowMessage, when a window holds the chosen
// database and `options` lacks --force: replacing the database under it
// would leave the window writing what it read before over the new content.
bool refusedUnderRunningWindow(const Options& options);

} // namespace lumidex::cli
