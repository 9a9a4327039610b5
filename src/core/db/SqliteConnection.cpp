#include "SqliteConnection.h"

#include "SqlTextFunctions.h"

#include "core/storage/PrivateFiles.h"
#include "core/util/TimeUtil.h"

#include <QAtomicPointer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace lumidex {

namespace {
QAtomicPointer<QThread> g_lastStatementThread;
}

// ---- Statement ----------------------------------------------------------------

Statement::Statement(SqliteConnection& connection, sqlite3_stmt* handle, bool cached)
    : m_connection(&connection), m_handle(handle), m_cached(cached) {}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_handle(other.m_handle), m_cached(other.m_cached) {
    other.m_handle = nullptr;
}

Statement::~Statement() {
    if (!m_handle)
        return;
    if (!m_cached) {
        sqlite3_finalize(m_handle);
        return;
    }
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
    for (auto& entry : m_connection->m_cache) {
        if (entry.handle == m_handle) {
            entry.inUse = false;
            break;
        }
    }
}

void Statement::bind(int index, const QString& value) {
    // The file stores UTF-8; Qt's encoder is faster than SQLite's own translation.
    const QByteArray utf8 = value.toUtf8();
    m_connection->check(sqlite3_bind_text(m_handle, index, utf8.constData(), int(utf8.size()),
                                          SQLITE_TRANSIENT));
}

void Statement::bind(int index, qint64 value) {
    m_connection->check(sqlite3_bind_int64(m_handle, index, value));
}

void Statement::bind(int index, const QDateTime& value) {
    bind(index, toDbSeconds(value));
}

void Statement::bindNull(int index) {
    m_connection->check(sqlite3_bind_null(m_handle, index));
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_handle);
}

bool Statement::step() {
    m_connection->checkThread();
    g_lastStatementThread.storeRelaxed(QThread::currentThread());
    const int rc = sqlite3_step(m_handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection->throwError(rc);
}

void Statement::execute() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_handle);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_handle, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_handle, column) == SQLITE_NULL;
}

void Statement::requireNotNull(int column) const {
    if (isNull(column))
        throw DatabaseError(SQLITE_MISMATCH, SQLITE_MISMATCH,
                            QStringLiteral("NULL in NOT NULL column %1").arg(columnName(column)));
}

QString Statement::text(int column) const {
    requireNotNull(column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_handle, column));
    const int bytes = sqlite3_column_bytes(m_handle, column);
    return QString::fromUtf8(data, bytes);
}

QByteArrayView Statement::utf8(int column) const {
    requireNotNull(column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_handle, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_handle, column));
}

qint64 Statement::integer(int column) const {
    requireNotNull(column);
    return sqlite3_column_int64(m_handle, column);
}

QDateTime Statement::dateTime(int column) const {
    return fromDbSeconds(integer(column));
}

std::optional<QDateTime> Statement::optionalDateTime(int column) const {
    if (isNull(column))
        return std::nullopt;
    return fromDbSeconds(sqlite3_column_int64(m_handle, column));
}

int Statement::columnIndex(const QString& name) const {
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i) == name)
            return i;
    }
    return -1;
}

// ---- SqliteConnection ---------------------------------------------------------

SqliteConnection::SqliteConnection(const QString& path, Mode mode)
    : m_path(path), m_owner(QThread::currentThread()) {
    int flags = SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::ReadOnly) {
        flags |= SQLITE_OPEN_READONLY;
    } else {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        // SQLite would create a new file 0644; every database of ours holds
        // cards in plain text, and its journals take the file's mode.
        if (!path.startsWith(QLatin1Char(':'))) {
            createFolderPrivate(QFileInfo(path).absolutePath());
            createFilePrivate(path);
        }
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
        const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(rc & 0xff, extended, message + QStringLiteral(": ") + path);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // Any file may come from someone else (a backup, a download): SQL may
        // not corrupt it on purpose, and what its schema holds (triggers,
        // views) may call no function with side effects.
        check(sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr));
        check(sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr));
        registerTextFunctions(m_db);
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    clearCache();
    sqlite3_close(m_db);
}

void SqliteConnection::clearCache() {
    for (auto& entry : m_cache)
        sqlite3_finalize(entry.handle);
    m_cache.clear();
}

void SqliteConnection::checkThread() const {
    if (QThread::currentThread() != m_owner)
        throw WrongThreadError();
}

void SqliteConnection::throwError(int code) const {
    throw DatabaseError(code & 0xff, sqlite3_extended_errcode(m_db),
                        QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteConnection::check(int code) const {
    if (code != SQLITE_OK)
        throwError(code);
}

Statement SqliteConnection::prepare(const QString& sql) {
    checkThread();
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->inUse) {
        it->inUse = true;
        return Statement(*this, it->handle, true);
    }
    sqlite3_stmt* handle = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const bool cache = it == m_cache.end();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      cache ? SQLITE_PREPARE_PERSISTENT : 0, &handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        throwError(rc);
    }
    if (!cache)
        return Statement(*this, handle, false);
    m_cache.insert(sql, CachedStatement{handle, true});
    return Statement(*this, handle, true);
}

void SqliteConnection::executeScript(const QString& sql) {
    checkThread();
    g_lastStatementThread.storeRelaxed(QThread::currentThread());
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(rc & 0xff, sqlite3_extended_errcode(m_db), message);
    }
}

int SqliteConnection::userVersion() {
    Statement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? int(statement.integer(0)) : 0;
}

QString SqliteConnection::quickCheck() {
    Statement check = prepare(QStringLiteral("PRAGMA quick_check"));
    QStringList answers;
    while (check.step())
        answers << check.text(0);
    return answers.join(QStringLiteral("; "));
}

void SqliteConnection::setUserVersion(int version) {
    executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

qint64 SqliteConnection::changes() const {
    return sqlite3_changes64(m_db);
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::copyDatabase(sqlite3* destination, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw DatabaseError(sqlite3_errcode(destination), sqlite3_extended_errcode(destination),
                            QString::fromUtf8(sqlite3_errmsg(destination)));
    const int stepResult = sqlite3_backup_step(backup, -1);
    const int finishResult = sqlite3_backup_finish(backup);
    if (stepResult != SQLITE_DONE)
        throw DatabaseError(stepResult & 0xff, stepResult,
                            QStringLiteral("backup failed: ") +
                                QString::fromUtf8(sqlite3_errstr(stepResult)));
    if (finishResult != SQLITE_OK)
        throw DatabaseError(finishResult & 0xff, sqlite3_extended_errcode(destination),
                            QString::fromUtf8(sqlite3_errmsg(destination)));
}

void SqliteConnection::restoreFrom(SqliteConnection& source) {
    checkThread();
    // Cached statements would keep schema references to the old pages.
    clearCache();
    copyDatabase(m_db, source.m_db);
}

void SqliteConnection::backupTo(const QString& path) {
    checkThread();
    SqliteConnection destination(path);
    copyDatabase(destination.m_db, m_db);
}

QThread* SqliteConnection::lastStatementThread() {
    return g_lastStatementThread.loadRelaxed();
}

}  // namespace lumidex
