#include "MyDatabase.h"

#include "core/search/SearchIndexSlot.h"
#include "core/services/DatabaseService.h"

#include <QCoreApplication>

namespace lumidex {

namespace {
MyDatabase* g_instance = nullptr;

void destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}
}  // namespace

MyDatabase::MyDatabase(const QString& path, QObject* parent)
    : QObject(parent),
      m_path(path.isEmpty() ? DatabaseService::getDatabaseFilePath() : path),
      m_thread(new QThread),
      m_worker(new DatabaseWorker(m_path)),
      m_searchIndex(std::make_shared<SearchIndexSlot>()) {
    qRegisterMetaType<lumidex::TableSet>();
    m_thread->setObjectName(QStringLiteral("lumidex-db"));
    m_worker->moveToThread(m_thread);
    connect(m_worker, &DatabaseWorker::changesCommitted, this, &MyDatabase::tablesChanged,
            Qt::QueuedConnection);
    // Set on the database thread, so that a caller that learns of a failure
    // through a future already sees the state that failure left.
    connect(
        m_worker, &DatabaseWorker::damageChanged, m_worker,
        [this](bool damaged) { m_damaged.store(damaged); }, Qt::DirectConnection);
    connect(m_worker, &DatabaseWorker::damageChanged, this, &MyDatabase::damageChanged,
            Qt::QueuedConnection);
    connect(m_worker, &DatabaseWorker::changedElsewhere, this, &MyDatabase::changedElsewhere,
            Qt::QueuedConnection);
    m_thread->start();
}

MyDatabase::~MyDatabase() {
    // Let every queued statement finish, then close on the database thread.
    QThread* thread = m_thread;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, thread] {
            worker->close();
            thread->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

MyDatabase& MyDatabase::instance() {
    if (!g_instance) {
        g_instance = new MyDatabase();
        qAddPostRoutine(destroyInstance);
    }
    return *g_instance;
}

void MyDatabase::post(std::function<void(DatabaseWorker&)> task) {
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, task = std::move(task)] {
            task(*worker);
            worker->afterTask();
        },
        Qt::QueuedConnection);
}

void MyDatabase::notifyTablesChanged(TableSet tables) {
    post([tables](DatabaseWorker& worker) {
        worker.markChanged(ChangeSet::untracedTables(tables));
    });
}

QFuture<bool> MyDatabase::probeDamage() {
    return runOnWorker([](DatabaseWorker& worker) {
        try {
            worker.session();
        } catch (const DatabaseDamagedError&) {
        }
        return worker.isDamaged();
    });
}

QFuture<QString> MyDatabase::setAsideDamaged() {
    return runOnWorker([](DatabaseWorker& worker) {
        if (!worker.isDamaged())
            throw std::logic_error("the database is not damaged");
        return worker.setAsideDamaged();
    });
}

void MyDatabase::fireAndForget(const QString& name, std::function<void(DbSession&)> write) {
    post([name, write](DatabaseWorker& worker) {
        try {
            write(worker.session());
        } catch (const std::exception& error) {
            worker.noteFailure(std::current_exception());
            logger().error(QStringLiteral("queued write failed"),
                           {{"statement", name}, {"error", QString::fromUtf8(error.what())}});
        }
    });
}

void MyDatabase::updateMetaCardRowUpdatedAt(const QString& id, const QDateTime& time) {
    fireAndForget(QStringLiteral("updateMetaCardRowUpdatedAt"),
                  [id, time](DbSession& s) { s.updateMetaCardRowUpdatedAt(id, time); });
}

void MyDatabase::updateTagRowUpdatedAt(const QString& name, const QDateTime& time) {
    fireAndForget(QStringLiteral("updateTagRowUpdatedAt"),
                  [name, time](DbSession& s) { s.updateTagRowUpdatedAt(name, time); });
}

void MyDatabase::updateTagRowName(const QString& oldName, const QString& newName,
                                  const QDateTime& time) {
    fireAndForget(QStringLiteral("updateTagRowName"), [oldName, newName, time](DbSession& s) {
        s.updateTagRowName(oldName, newName, time);
    });
}

QFuture<void> MyDatabase::vacuum() {
    return run([](DbSession& s) { s.vacuum(); });
}

QFuture<void> MyDatabase::snapshotTo(const QString& path) {
    return run([path](DbSession& s) { s.connection().backupTo(path); });
}

QFuture<void> MyDatabase::restoreFrom(const QString& sourcePath) {
    return run([sourcePath](DbSession& s) { s.restoreFrom(sourcePath); });
}

QFuture<void> MyDatabase::barrier() {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    post([promise](DatabaseWorker&) { promise->finish(); });
    return future;
}

}  // namespace lumidex
