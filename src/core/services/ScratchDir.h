#pragma once

#include "OwnerLock.h"

#include <QString>

#include <memory>

class QTemporaryDir;

namespace lumidex {

// A private folder (0700, under the application's cache folder) for copies of
// the database that exist only while one piece of work runs: a candidate
// backup, a snapshot to upload or share. Everything in it goes with the
// object, whatever way the work ended; what a killed process left behind is
// found by its unlocked owner file and cleared by the next start's sweep.
class ScratchDir {
public:
    // Throws when no private folder can be made.
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    QString path() const;
    // A path inside the folder; `createPrivate` makes an empty 0600 file
    // there first, so that whoever writes it (SQLite included) keeps it private.
    QString filePath(const QString& name, bool createPrivate = false) const;

    // Where scratch folders are made; tests point it elsewhere.
    static QString baseDirectory();
    static void setBaseDirectoryForTesting(const QString& directory);
    // "scratch-": the folders' names start with it.
    static QString namePrefix();
    // The file inside each folder whose lock its owner holds.
    static QString ownerFileName();

private:
    // Released after the folder is gone, so no sweep clears it under us.
    OwnerLock m_owner;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// One file in its own scratch folder; copies share the folder, which is
// removed with the last of them.
class ScratchFile {
public:
    ScratchFile() = default;
    ScratchFile(std::shared_ptr<const ScratchDir> dir, QString path)
        : m_dir(std::move(dir)), m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    bool isNull() const { return !m_dir; }

private:
    std::shared_ptr<const ScratchDir> m_dir;
    QString m_path;
};

} // namespace lumidex
