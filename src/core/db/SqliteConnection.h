#pragma once

#include "DatabaseError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QByteArrayView>
#include <QString>
#include <QThread>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace lumidex {

class SqliteConnection;

// A prepared statement borrowed from the connection's cache; resets and clears
// its bindings when it goes out of scope.
class Statement {
public:
    Statement(SqliteConnection& connection, sqlite3_stmt* handle, bool cached);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // 1-based positional binding.
    void bind(int index, const QString& value);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, const QDateTime& value);  // INTEGER seconds
    void bindNull(int index);
    int parameterCount() const;

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that yields no rows.
    void execute();
    // Makes the statement ready to run again with new bindings.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;          // NULL is an error
    // The stored bytes, valid until the next step; NULL is an error.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;        // NULL is an error
    QDateTime dateTime(int column) const;    // NULL is an error
    std::optional<QDateTime> optionalDateTime(int column) const;
    int columnIndex(const QString& name) const;  // -1 when absent

private:
    void requireNotNull(int column) const;
    SqliteConnection* m_connection;
    sqlite3_stmt* m_handle;
    bool m_cached;  // cached handles are reset and returned, others finalized
};

// Owns one sqlite3 handle. Every call checks that it runs on the thread that
// owns the connection, so a stray statement on the UI thread fails loudly.
class SqliteConnection {
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    SqliteConnection(const QString& path, Mode mode = Mode::ReadWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Prepared statements are cached by SQL text for the life of the connection.
    Statement prepare(const QString& sql);
    // Runs one or more statements without parameters or results.
    void executeScript(const QString& sql);

    int userVersion();
    // SQLite's quick check: "ok", or its findings joined by "; ".
    QString quickCheck();
    void setUserVersion(int version);
    qint64 changes() const;
    bool inTransaction() const;

    // Copies the whole database of `source` over this one (SQLite's online
    // backup API), so this connection never sees a mix of old and new pages.
    void restoreFrom(SqliteConnection& source);
    // Writes a consistent copy of this database to `path`.
    void backupTo(const QString& path);

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    void checkThread() const;
    [[noreturn]] void throwError(int code) const;
    void check(int code) const;

    // The thread that last ran a statement; tests read it.
    static QThread* lastStatementThread();

private:
    static void copyDatabase(sqlite3* destination, sqlite3* source);
    void clearCache();
    QString m_path;
    sqlite3* m_db = nullptr;
    QThread* m_owner;
    friend class Statement;
    struct CachedStatement {
        sqlite3_stmt* handle = nullptr;
        bool inUse = false;
    };
    QHash<QString, CachedStatement> m_cache;
};

}  // namespace lumidex
