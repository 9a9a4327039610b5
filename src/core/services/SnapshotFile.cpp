#include "SnapshotFile.h"

#include "core/db/SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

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

void writeSnapshotAtomically(SqliteConnection& connection, const QString& target) {
    const QFileInfo info(target);
    // Created 0600 with an unpredictable name; removed unless renamed.
    QTemporaryFile part(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() +
                                                    QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        throw std::runtime_error(QStringLiteral("cannot write to %1: %2")
                                     .arg(info.absolutePath(), part.errorString())
                                     .toStdString());
    part.close();
    connection.backupTo(part.fileName());
    replaceFile(part.fileName(), target);
    part.setAutoRemove(false);
}

} // namespace lumidex
