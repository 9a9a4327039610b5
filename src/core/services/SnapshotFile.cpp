/*
 * Writes database snapshots so the target changes in one step: the backup goes into a part file
 * beside the target, and commit moves it into place.
 */
#include "SnapshotFile.h"

#include "core/db/SqliteConnection.h"

#include <filesystem>

namespace lumidex {

void replaceFile(const QString& source, const QString& target) {
    std::error_code error;
    std::filesystem::rename(source.toStdString(), target.toStdString(), error);
    if (error)
        throw std::runtime_error(QStringLiteral("cannot replace %1: %2")
                                     .arg(target, QString::fromStdString(error.message()))
                                     .toStdString());
}

void writeSnapshotAtomically(SqliteConnection& connection, const QString& target,
                             PartFile::Access access) {
    PartFile part(target, access);
    // If backupTo throws, commit is skipped and no rename onto the target happens.
    connection.backupTo(part.path());
    part.commit();
}

} // namespace lumidex
