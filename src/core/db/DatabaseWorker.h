#pragma once

#include "ChangeSet.h"
#include "DbSession.h"
#include "SqliteConnection.h"
#include "Table.h"

#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>

namespace lumidex {

// Lives on the database thread and owns the one connection. Tasks arrive as
// queued calls and run strictly in order; after each task the committed
// changes mark the watched reads that depend on them, and one queued flush
// re-runs every marked read once (a burst of writes costs one re-run) with
// everything that changed since its previous run.
//
// Other connections (another process, or another MyDatabase of this one) are
// noticed by polling `PRAGMA data_version` while the file is open: a commit of
// theirs counts as a change of every table that nobody can follow to cards.
class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    explicit DatabaseWorker(QString path);
    ~DatabaseWorker() override;

    // Opens the file on first use, creating or upgrading its schema. Throws
    // DatabaseDamagedError while the file is known to be damaged.
    DbSession& session();
    bool isOpen() const { return m_connection != nullptr; }
    const QString& path() const { return m_path; }

    // A damaged file is never opened again nor replaced by an empty one:
    // it waits for setAsideDamaged() or replaceDamaged().
    bool isDamaged() const { return m_damaged; }
    // Opens the file if needed and runs SQLite's quick check; false (and the
    // file marked damaged) when either fails.
    bool checkSound();
    // After a task failed: a corruption error is confirmed by a quick check
    // before the file is marked damaged (the error may come from another file).
    void noteFailure(std::exception_ptr failure);
    // Moves the damaged file and its journal files aside as
    // "<path>.damaged-<yyMMddHHmmss>" and opens a new empty database in its
    // place. Returns the new name of the damaged file.
    QString setAsideDamaged();
    // The same, with the complete database at `replacement` (a file in the
    // same folder, renamed into place) instead of an empty one.
    QString replaceDamaged(const QString& replacement);

    // Called after every task.
    void afterTask();

    using Rerun = std::function<void(DatabaseWorker&, const ChangeSet&)>;
    void addWatch(quint64 id, TableSet tables, Rerun rerun);
    void removeWatch(quint64 id);
    void markChanged(const ChangeSet& changes);

    void close();

    // How often other connections' commits are looked for.
    static constexpr int kOtherConnectionsPollMs = 500;

signals:
    void changesCommitted(lumidex::TableSet tables);
    void damageChanged(bool damaged);
    // Another connection committed; emitted before the watched reads re-run.
    void changedElsewhere();

private:
    void flush();
    void markDamaged(const QString& reason);
    void closeConnection();
    QString moveDamagedAside();
    void reopenAfterReplacement();
    void startPolling();
    void pollOtherConnections();
    qint64 dataVersion();
    // The file now at the path is not the one open (replaced by a rename).
    bool fileReplaced() const;

    struct Watch {
        TableSet tables;
        Rerun rerun;
        bool dirty = false;
        ChangeSet pending;
    };

    QString m_path;
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<DbSession> m_session;
    bool m_damaged = false;
    QString m_damage;
    std::map<quint64, Watch> m_watches;
    bool m_flushScheduled = false;
    QTimer* m_pollTimer = nullptr;
    qint64 m_dataVersion = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

}  // namespace lumidex
