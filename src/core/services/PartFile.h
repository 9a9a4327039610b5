#pragma once

#include "OwnerLock.h"

#include <QString>

namespace lumidex {

// A file on its way to `target`: written beside it under a hidden name
// (".<name>.XXXXXX.part") and renamed over it only when complete, so the
// target is only ever the old file or the whole new one. Until then the part
// is listed in the cache folder under an owner lock; a part whose process
// was killed is removed by the next start's sweep. The user's folder itself
// is never searched: only parts listed there are ever removed.
class PartFile {
public:
    enum class Access {
        // 0600: copies of the database kept for ourselves.
        Private,
        // 0666 less the umask, as for any file the user saves.
        UserDefault,
    };

    // Creates the empty part. Throws std::runtime_error with a readable
    // reason (folder missing or not writable, target is a folder, …).
    PartFile(const QString& target, Access access);
    // Removes the part unless committed.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const QString& path() const { return m_path; }
    // Puts the written part on disk and renames it over the target.
    void commit();

    // The part's name pattern, for the sweep: hidden, ending in ".part".
    static bool isPartFileName(const QString& fileName);
    // Where the parts of running writes are listed, and how.
    static QString registryPrefix() { return QStringLiteral("part-"); }
    static QString registrySuffix() { return QStringLiteral(".owner"); }

private:
    QString m_target;
    QString m_path;
    OwnerLock m_listing;
    bool m_committed = false;
};

// The files SQLite keeps beside a database while it writes it.
QStringList sqliteCompanionFiles(const QString& databasePath);

} // namespace lumidex
