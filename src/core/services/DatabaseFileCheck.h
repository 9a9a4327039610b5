#pragma once

#include <QString>
#include <QStringList>

namespace lumidex {

// What a database file holds, read from a private read-only copy so that the
// file itself is never touched.
struct DatabaseFileReport {
    bool readable = false;        // an SQLite file that could be opened and read
    bool isLumidexDatabase = false; // carries the card, tag, link and reference tables
    bool integrityOk = false;     // PRAGMA quick_check / integrity_check said "ok"
    int schemaVersion = 0;
    qint64 cards = -1;            // -1: the table does not exist in this version
    qint64 tags = -1;
    qint64 projects = -1;
    qint64 trash = -1;
    QString integrity;            // SQLite's own answer
    QString error;                // why the file is not usable

    bool usable() const { return readable && isLumidexDatabase && integrityOk; }
};

// The tables every version of a Lumidex database carries.
const QStringList& cardTables();

// `fullCheck` runs PRAGMA integrity_check instead of the faster quick_check.
DatabaseFileReport inspectDatabaseFile(const QString& path, bool fullCheck = false);

}  // namespace lumidex
