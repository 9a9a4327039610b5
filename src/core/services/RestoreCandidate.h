#pragma once

#include "ScratchDir.h"

#include <QString>

#include <optional>

namespace lumidex {

enum class RestoreOutcome {
    Ready,        // checked, upgraded and waiting in a private copy
    LiveDatabase, // the picked file is the database in use: nothing to do
    Empty,        // typically a backup shared back to the application itself
    Unreadable,
    NotLumidex,    // not SQLite, or SQLite without the card tables
    Damaged,       // fails SQLite's quick check
    TooNew,        // written by a newer version of the application
    CannotUpgrade, // the upgrade to the current schema fails on it
    BreaksRules,   // rows our schema refuses: a NULL title, a title or id twice
    Failed,        // our own side failed: no space for the copy, no private folder
};

// A backup file made ready for a restore: a new private database with our
// own schema holding the rows of our tables, copied column by column out of
// an upgraded copy of the picked file. Nothing else of that file (triggers,
// views, indexes, other tables) comes along. The restore reads this database
// and nothing else, so what is restored is exactly what was checked.
struct RestoreCandidate {
    ScratchFile copy;
    int schemaVersion = 0; // of the picked file, before the upgrade
    qint64 cards = 0;
    qint64 tags = 0;
    qint64 projects = 0;
    qint64 trash = 0;
};

struct RestorePreparation {
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString detail; // for the log and the command line, untranslated
    std::optional<RestoreCandidate> candidate;

    bool ready() const { return outcome == RestoreOutcome::Ready; }
    // The message for the user, a translation key; empty when there is
    // nothing to say (ready, or the live database itself was picked).
    QString messageKey() const;
};

// Synchronous file and SQLite work: call it off the UI and database threads.
// The picked file is read once and never written.
RestorePreparation prepareRestore(const QString& path, const QString& liveDatabasePath);

} // namespace lumidex
