#pragma once

#include "PartFile.h"

#include <QString>

namespace lumidex {

class SqliteConnection;

// Writes a consistent copy of the connection's database to `target` so that
// `target` is only ever the old file or the complete new one: the copy goes
// to a part file in the same folder, renamed into place. The copy is 0600
// unless it is a file the user saves for himself.
// Throws with a readable reason (no space, folder not writable, …).
void writeSnapshotAtomically(SqliteConnection& connection, const QString& target,
                             PartFile::Access access = PartFile::Access::Private);

// Moves `source` onto `target`, replacing it in one step.
void replaceFile(const QString& source, const QString& target);

} // namespace lumidex
