#pragma once

#include "core/db/MyDatabase.h"
#include "support/Await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lumidex::test {

// A database in a fresh temporary directory.
struct TempDatabase {
    QTemporaryDir dir;
    std::unique_ptr<MyDatabase> db;

    TempDatabase() : db(std::make_unique<MyDatabase>(dir.filePath(QStringLiteral("lumidex.db")))) {}
    QString path() const { return db->path(); }

    template <class F>
    auto run(F body) {
        return await(db->run(body));
    }
};

// Builds a file with the schema of an earlier version and a little data.
void createLegacyDatabase(const QString& path, int version);

MetaCardRowsCompanion cardCompanion(const QString& id, const QString& title,
                                    const QString& content = QString());

}  // namespace lumidex::test
