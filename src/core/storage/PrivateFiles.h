#pragma once

#include <QString>

namespace lumidex {

// The application's own folders and files hold every card and the server
// account: they are the user's alone (folders 0700, files 0600), also where
// an older version left them readable to everyone. Failures are logged, not
// thrown: a mode that cannot be changed must not keep the program from
// starting.

// Creates `folder` (0700) when missing; an existing one is set to 0700.
void makeFolderPrivate(const QString& folder);
// Creates `folder` (0700, parents as the umask says) when missing; an
// existing folder, possibly the user's own, is left as it is.
void createFolderPrivate(const QString& folder);
// Sets an existing regular file to 0600; creates an empty one when
// `createMissing`, so that whoever writes it later keeps it private.
void makeFilePrivate(const QString& file, bool createMissing);
// Creates `file` empty (0600) when missing; an existing file is left as it is.
void createFilePrivate(const QString& file);
// The database file and whatever SQLite keeps beside it (-journal, -wal,
// -shm). A missing database file is created empty, which SQLite takes as a
// new database and whose mode its journals copy.
void makeDatabaseFilesPrivate(const QString& databasePath);

} // namespace lumidex
