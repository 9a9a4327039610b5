#pragma once

#include <QString>

namespace lumidex {

// What a sweep removed.
struct SweptLeftovers {
    int scratchFolders = 0;
    int partFiles = 0;
};

// Removes what killed processes left behind: scratch folders (plaintext
// copies of the database) in `cacheFolder` and the parts of unfinished
// writes listed there, wherever they lie. Work of a running process is
// recognised by its held owner lock and never touched. Folders and listings
// without an owner lock (older versions, or a process between creating the
// folder and locking it) go only once they are a day old; so do hidden
// ".part" files in `dataFolder`, the application's own folder. Never throws.
SweptLeftovers sweepLeftovers(const QString& cacheFolder, const QString& dataFolder);

// The sweep over this user's cache folder and the default data folder, as
// the programs run it when they start; file work, so off the UI thread.
void sweepLeftoversAtStart();

} // namespace lumidex
