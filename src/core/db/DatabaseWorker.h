#pragma once

#include "ChangeSet.h"
#include "DbSession.h"
#include "SqliteConnection.h"
#include "Table.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace lumidex {

// Lives on the database thread and owns the one connection. Tasks arrive as
// queued calls and run strictly in order; after each task the committed
// changes mark the watched reads that depend on them, and one queued flush
// re-runs every marked read once (a burst of writes costs one re-run) with
// everything that changed since its previous run.
class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    explicit DatabaseWorker(QString path);
    ~DatabaseWorker() override;

    // Opens the file on first use, creating or upgrading its schema.
    DbSession& session();
    bool isOpen() const { return m_connection != nullptr; }
    const QString& path() const { return m_path; }

    // Called after every task.
    void afterTask();

    using Rerun = std::function<void(DatabaseWorker&, const ChangeSet&)>;
    void addWatch(quint64 id, TableSet tables, Rerun rerun);
    void removeWatch(quint64 id);
    void markChanged(const ChangeSet& changes);

    void close();

signals:
    void changesCommitted(lumidex::TableSet tables);

private:
    void flush();

    struct Watch {
        TableSet tables;
        Rerun rerun;
        bool dirty = false;
        ChangeSet pending;
    };

    QString m_path;
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<DbSession> m_session;
    std::map<quint64, Watch> m_watches;
    bool m_flushScheduled = false;
};

}  // namespace lumidex
