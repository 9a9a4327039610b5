#pragma once

#include "DatabaseWorker.h"
#include "DbSession.h"
#include "Table.h"
#include "WatchSubscription.h"
#include "core/util/Logger.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace lumidex {

class SearchIndexSlot;

// The application's database. The connection lives on one worker thread that
// runs statements in the order they were issued; callers get results through
// QFutures (or, for watched reads, callbacks on their own thread) and never
// wait for the disk. The file is opened, and its schema created or upgraded,
// when the first statement runs.
class MyDatabase : public QObject {
    Q_OBJECT
public:
    // An empty path means the application's own database file.
    explicit MyDatabase(const QString& path = {}, QObject* parent = nullptr);
    ~MyDatabase() override;

    // The process-wide database over the application's file.
    static MyDatabase& instance();

    QString path() const { return m_path; }
    QThread* workerThread() const { return m_thread; }
    // The in-memory search index over this database, kept by the watched card
    // list (empty while nobody watches it).
    const std::shared_ptr<SearchIndexSlot>& searchIndexSlot() const { return m_searchIndex; }

    // Runs `body(DbSession&)` on the database thread; the future carries its
    // result or its exception.
    template <class F> auto run(F body) -> QFuture<std::invoke_result_t<F, DbSession&>>;
    // The same with the worker itself, for work on the file as a whole
    // (restore, recovery of a damaged file) that may run without a session.
    template <class F>
    auto runOnWorker(F body) -> QFuture<std::invoke_result_t<F, DatabaseWorker&>>;

    // Whether the file was last found damaged (see DatabaseWorker); follows
    // damageChanged.
    bool isDamaged() const { return m_damaged.load(); }
    // Opens the file if it is not open yet; true when it is damaged.
    QFuture<bool> probeDamage();
    // Moves the damaged file aside and starts a new empty database; the
    // future carries the damaged file's new name.
    QFuture<QString> setAsideDamaged();

    // The same as one transaction: everything commits together or nothing does.
    template <class F>
    auto transaction(F body) -> QFuture<std::invoke_result_t<F, DbSession&>> {
        return run([body](DbSession& session) mutable {
            return session.transaction([&] { return body(session); });
        });
    }

    // Runs `query` now and again after every committed change to one of
    // `tables`; each result goes to `onResult` on `context`'s thread. Results
    // arrive in the order the reads ran, so the last one delivered is the newest.
    template <class Query, class OnResult>
    WatchSubscription watch(TableSet tables, Query query, QObject* context, OnResult onResult,
                            std::function<void(const QString&)> onError = {}) {
        return watchChanges(
            tables, [query](DbSession& s, const ChangeSet&) { return query(s); }, context,
            std::move(onResult), std::move(onError));
    }

    // The same, but `query(DbSession&, const ChangeSet&)` also learns what
    // changed since its previous run (nothing on the first run), so that it
    // can refresh a result instead of reading it all again.
    template <class Query, class OnResult>
    WatchSubscription watchChanges(TableSet tables, Query query, QObject* context,
                                   OnResult onResult,
                                   std::function<void(const QString&)> onError = {});

    // Tells the watched reads over `tables` that their data changed behind
    // the named statements' back (after a restore).
    void notifyTablesChanged(TableSet tables);

    // Queued writes: issued in order with everything else, but nobody waits
    // for them and a failure is only logged.
    void updateMetaCardRowUpdatedAt(const QString& id, const QDateTime& time);
    void updateTagRowUpdatedAt(const QString& name, const QDateTime& time);
    void updateTagRowName(const QString& oldName, const QString& newName, const QDateTime& time);

    QFuture<void> vacuum();
    // Writes a consistent copy of the database to `path`, between statements.
    QFuture<void> snapshotTo(const QString& path);
    // Replaces the whole content by the database file at `sourcePath` (online
    // backup API, no mixing of old and new pages), upgrades it, and signals
    // the card, project, tag, edge and membership tables.
    QFuture<void> restoreFrom(const QString& sourcePath);
    // Completes when every statement issued before it has run.
    QFuture<void> barrier();

signals:
    // Emitted on the owner's thread after every committed change.
    void tablesChanged(lumidex::TableSet tables);
    // The file was found damaged, or a damaged file was replaced.
    void damageChanged(bool damaged);
    // Another connection (another process) committed: every table may have
    // changed. tablesChanged follows with all tables, and every watched read
    // runs again reading everything.
    void changedElsewhere();

private:
    void post(std::function<void(DatabaseWorker&)> task);
    void fireAndForget(const QString& name, std::function<void(DbSession&)> write);

    QString m_path;
    QThread* m_thread;
    DatabaseWorker* m_worker;
    std::atomic<quint64> m_nextWatchId{1};
    std::atomic_bool m_damaged{false};
    std::shared_ptr<SearchIndexSlot> m_searchIndex;
};

// A lazily opened database over `path` (the application's file when empty):
// nothing touches the file until the first statement runs.
inline std::unique_ptr<MyDatabase> constructDb(const QString& path = {}) {
    return std::make_unique<MyDatabase>(path);
}

template <class F> auto MyDatabase::run(F body) -> QFuture<std::invoke_result_t<F, DbSession&>> {
    return runOnWorker([body](DatabaseWorker& worker) mutable { return body(worker.session()); });
}

template <class F>
auto MyDatabase::runOnWorker(F body) -> QFuture<std::invoke_result_t<F, DatabaseWorker&>> {
    using R = std::invoke_result_t<F, DatabaseWorker&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    post([promise, body](DatabaseWorker& worker) mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                body(worker);
            } else {
                promise->addResult(body(worker));
            }
        } catch (...) {
            worker.noteFailure(std::current_exception());
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <class Query, class OnResult>
WatchSubscription MyDatabase::watchChanges(TableSet tables, Query query, QObject* context,
                                           OnResult onResult,
                                           std::function<void(const QString&)> onError) {
    using R = std::invoke_result_t<Query, DbSession&, const ChangeSet&>;
    const quint64 id = m_nextWatchId++;
    auto alive = std::make_shared<std::atomic_bool>(true);
    QPointer<QObject> receiver(context);
    auto rerun = [alive, receiver, query, onResult, onError](DatabaseWorker& worker,
                                                             const ChangeSet& changes) {
        if (!alive->load())
            return;
        try {
            R result = query(worker.session(), changes);
            if (!receiver)
                return;
            QMetaObject::invokeMethod(
                receiver.data(),
                [alive, onResult, result = std::move(result)]() mutable {
                    if (alive->load())
                        onResult(std::move(result));
                },
                Qt::QueuedConnection);
        } catch (const std::exception& error) {
            worker.noteFailure(std::current_exception());
            const QString message = QString::fromUtf8(error.what());
            logger().error(QStringLiteral("watched read failed"), {{"error", message}});
            if (onError && receiver) {
                QMetaObject::invokeMethod(
                    receiver.data(),
                    [alive, onError, message] {
                        if (alive->load())
                            onError(message);
                    },
                    Qt::QueuedConnection);
            }
        }
    };
    post([id, tables, rerun](DatabaseWorker& worker) {
        worker.addWatch(id, tables, rerun);
        rerun(worker, ChangeSet{});
    });
    QPointer<MyDatabase> self(this);
    return WatchSubscription(alive, [self, id] {
        if (self)
            self->post([id](DatabaseWorker& worker) { worker.removeWatch(id); });
    });
}

}  // namespace lumidex
