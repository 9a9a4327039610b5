#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumidex {

// Names of the copies in the backup folder: "lumidex_" + T + ".db", the copy
// kept before a restore with "_restore", and uploads in progress as ".db.temp".
namespace BackupNames {

QString temporaryName(const QString& timestamp);
QString finalName(const QString& timestamp, bool forRestore);

// Only this application's copies: "lumidex_" + 12 digits + optional
// "_restore" + ".db". Other ".db" files in the folder are not ours.
bool isOwnCopy(const QString& name);
// "lumidex_" + 12 digits + optional "_restore" + ".db.temp".
bool isOwnTemporary(const QString& name);

} // namespace BackupNames

// The time of the first run of 12 digits in `name` ("yyMMddHHmmss", local
// time, years 2000 to 2099); none when there is no such run or it is no date.
std::optional<QDateTime> extractDatetimeFromFilename(const QString& name);

} // namespace lumidex
