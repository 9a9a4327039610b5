#pragma once

#include "core/db/MyDatabase.h"

#include <QFuture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lumidex::test {

// Waits for a future while keeping the test thread's event loop running, so
// that watched results queued to this thread are delivered meanwhile.
template <class T>
T await(QFuture<T> future, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        throw std::runtime_error("timed out waiting for the database");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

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
