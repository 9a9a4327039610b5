#pragma once

#include <QString>

namespace lumidex {

class SqliteConnection;

// Writes a consistent copy of the connection's database to `target` so that
// `target` is only ever the old file or the complete new one: the copy goes
// to a private temporary file in the same folder, renamed into place.
// Throws with a readable reason (no space, folder not writable, …).
void writeSnapshotAtomically(SqliteConnection& connection, const QString& target);

// Moves `source` onto `target`, replacing it in one step.
void replaceFile(const QString& source, const QString& target);

} // namespace lumidex
