/*
 * Clears what killed processes left behind, in three passes: scratch folders in the cache folder,
 * parts named by listings in that folder, and old hidden part files in the data folder. Each pass
 * looks only at entries whose owner is this process's effective user and skips symbolic links. An
 * entry with an owner lock goes only when OwnerLock::takeAbandoned can take its lock, so the work
 * of a running owner stays. An entry without a lock goes once it is a day old.
 * sweepLeftoversAtStart chooses the folders, drops a cache folder that is the shared temporary
 * folder, logs the counts and turns any std::exception into a log entry.
 */
#include "LeftoverSweep.h"

#include "DatabaseService.h"
#include "OwnerLock.h"
#include "PartFile.h"
#include "ScratchDir.h"
#include "core/util/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace lumidex {

namespace {

// One day is 86400 seconds. An entry last modified 86401 seconds ago is old; one modified exactly
// 86400 seconds ago is not.
constexpr qint64 kAbandonedAfterSeconds = 24 * 60 * 60;

// The age runs from the last modification to now. A modification time in the future gives a
// negative age, so such an entry is never old.
bool isOld(const QFileInfo& info) {
    return info.lastModified().secsTo(QDateTime::currentDateTime()) > kAbandonedAfterSeconds;
}

// Compared with the effective user id, so entries of other users in a shared folder are never
// touched.
bool isOurs(const QFileInfo& info) {
    return info.ownerId() == ::geteuid();
}

// An empty folder yields nothing rather than a listing of QDir's default folder. Hidden is needed
// because part files start with a dot. NoSymLinks keeps a link from leading the sweep into another
// folder.
QFileInfoList entries(const QString& folder, const QString& pattern, QDir::Filters filters) {
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList({pattern}, filters | QDir::Hidden | QDir::NoSymLinks |
                                                     QDir::NoDotAndDotDot);
}

// Removes the name itself and reports success only when unlink returns 0.
bool removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Returns how many folders were actually removed. A folder with an owner file needs its lock
// taken; a folder without one must be old.
int sweepScratchFolders(const QString& cacheFolder) {
    int removed = 0;
    for (const QFileInfo& folder :
         entries(cacheFolder, ScratchDir::namePrefix() + u'*', QDir::Dirs)) {
        if (!isOurs(folder))
            continue;
        const QString ownerFile = QDir(folder.filePath()).filePath(ScratchDir::ownerFileName());
        if (QFileInfo::exists(ownerFile)) {
            // This lock is not held while the owning process still holds it, or when the owner
            // file was removed or replaced after it was opened.
            OwnerLock abandoned = OwnerLock::takeAbandoned(ownerFile);
            if (!abandoned.isHeld())
                continue;
            // Held while the folder goes, so a second sweep leaves it alone.
            removed += QDir(folder.filePath()).removeRecursively() ? 1 : 0;
        } else if (isOld(folder)) {
            // A folder with no owner file may belong to a process that has created it but not
            // locked it yet; the one-day age gives that process time to do so.
            removed += QDir(folder.filePath()).removeRecursively() ? 1 : 0;
        }
    }
    return removed;
}

// Only a file of the part's own name pattern: a listing is never a licence
// to remove some other file of the user's.
int removePart(const QString& partPath) {
    // The path comes from the content of a listing, so a relative path or a name outside the part
    // pattern is refused.
    const QFileInfo part(partPath);
    if (!part.isAbsolute() || !PartFile::isPartFileName(part.fileName()))
        return 0;
    int removed = 0;
    // The SQLite companions go as well, but only the part itself is counted: removing the part and
    // its "-wal" file counts 1.
    for (const QString& path : QStringList{partPath} + sqliteCompanionFiles(partPath)) {
        const QFileInfo info(path);
        // removeFile runs only after every check passes, because && stops at the first false
        // condition.
        if (info.isFile() && !info.isSymLink() && isOurs(info) && removeFile(path) &&
            path == partPath)
            ++removed;
    }
    return removed;
}

int sweepListedParts(const QString& cacheFolder) {
    int removed = 0;
    const QString prefix = PartFile::registryPrefix();
    for (const QFileInfo& listing : entries(cacheFolder, prefix + u'*', QDir::Files)) {
        if (!isOurs(listing))
            continue;
        // OwnerLock writes a listing under its final name plus six random characters before the
        // rename, so that staging name lacks the suffix. Such a file goes only when old, because a
        // running owner may still be about to rename it.
        if (!listing.fileName().endsWith(PartFile::registrySuffix())) {
            // A listing being written when its process died.
            if (isOld(listing))
                removeFile(listing.filePath());
            continue;
        }
        // On success, the content of the lock is the path of the part it lists.
        OwnerLock abandoned = OwnerLock::takeAbandoned(listing.filePath());
        if (!abandoned.isHeld())
            continue;
        // The part goes before its listing. After a crash between the two, the next sweep takes
        // the listing again, finds no part and removes the listing.
        removed += removePart(QFile::decodeName(abandoned.content()));
        abandoned.removeAndRelease();
    }
    return removed;
}

// The data folder has no listings: only hidden ".part" files that belong to this user and are a
// day old go, and removePart checks the name again.
int sweepOldDataParts(const QString& dataFolder) {
    int removed = 0;
    for (const QFileInfo& file : entries(dataFolder, QStringLiteral(".*.part"), QDir::Files)) {
        if (isOurs(file) && isOld(file))
            removed += removePart(file.absoluteFilePath());
    }
    return removed;
}

} // namespace

SweptLeftovers sweepLeftovers(const QString& cacheFolder, const QString& dataFolder) {
    SweptLeftovers swept;
    swept.scratchFolders = sweepScratchFolders(cacheFolder);
    // Both part passes add to one count. Scratch folders are counted separately.
    swept.partFiles = sweepListedParts(cacheFolder) + sweepOldDataParts(dataFolder);
    return swept;
}

void sweepLeftoversAtStart() {
    try {
        // Without a cache folder the scratch folders fall back to the shared
        // temporary folder, where "scratch-" may well name another program's.
        QString cache = ScratchDir::baseDirectory();
        // QFileInfo equality compares the files themselves, so another path to the temporary
        // folder is caught as well. An empty cache makes the first two passes find nothing, while
        // the data pass still runs.
        if (QFileInfo(cache) == QFileInfo(QDir::tempPath()))
            cache.clear();
        const SweptLeftovers swept =
            sweepLeftovers(cache, QFileInfo(DatabaseService::getDatabaseFilePath()).absolutePath());
        if (swept.scratchFolders > 0 || swept.partFiles > 0)
            logger().info(QStringLiteral("leftovers removed"),
                          {{"scratch_folders", QString::number(swept.scratchFolders)},
                           {"part_files", QString::number(swept.partFiles)}});
    } catch (const std::exception& error) {
        logger().error(QStringLiteral("leftover sweep failed"),
                       {{"error", QString::fromUtf8(error.what())}});
    }
}

} // namespace lumidex
