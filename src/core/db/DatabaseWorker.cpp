#include "DatabaseWorker.h"

#include "Schema.h"
#include "core/services/DatabaseService.h"
#include "core/storage/PrivateFiles.h"
#include "core/util/Logger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace lumidex {

DatabaseWorker::DatabaseWorker(QString path) : m_path(std::move(path)) {}

DatabaseWorker::~DatabaseWorker() = default;

namespace {

bool isDamageCode(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

quint32 bigEndian(const QByteArray& bytes, int offset, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// A file cut short after its header (a copy that stopped half-way) opens
// without complaint: its header still names more pages than it holds. The
// count is only trusted when SQLite marked it valid, and a WAL beside the
// file may hold the missing pages.
QString truncation(const QString& path) {
    if (QFile::exists(path + QStringLiteral("-wal")))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return {};
    const quint32 rawPageSize = bigEndian(header, 16, 2);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages == 0 || bigEndian(header, 24, 4) != bigEndian(header, 92, 4))
        return {};
    if (file.size() >= pageSize * pages)
        return {};
    return QStringLiteral("the file holds %1 bytes of %2").arg(file.size()).arg(pageSize * pages);
}

QString freeName(const QString& base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

const QStringList& journalSuffixes() {
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};
    return suffixes;
}

} // namespace

DbSession& DatabaseWorker::session() {
    if (m_damaged)
        throw DatabaseDamagedError(m_damage);
    if (!m_session) {
        makeDatabaseFilesPrivate(m_path);
        const QString folder = QFileInfo(m_path).absolutePath();
        if (folder == QFileInfo(DatabaseService::getDatabaseFilePath()).absolutePath())
            makeFolderPrivate(folder);
        try {
            const QString cut = truncation(m_path);
            if (!cut.isEmpty())
                throw DatabaseError(SQLITE_CORRUPT, SQLITE_CORRUPT, cut);
            auto connection = std::make_unique<SqliteConnection>(m_path);
            schema::createOrUpgrade(*connection);
            m_connection = std::move(connection);
        } catch (const DatabaseError& error) {
            if (!isDamageCode(error.code()))
                throw;
            markDamaged(QString::fromUtf8(error.what()));
            throw DatabaseDamagedError(m_damage);
        }
        m_session = std::make_unique<DbSession>(*m_connection);
        logger().debug(QStringLiteral("database opened"), {{"path", m_path}});
        startPolling();
    }
    return *m_session;
}

bool DatabaseWorker::checkSound() {
    try {
        session();
        const QString answer = m_connection->quickCheck();
        if (answer != QLatin1String("ok"))
            markDamaged(QStringLiteral("quick check: ") + answer);
    } catch (const DatabaseDamagedError&) {
    } catch (const DatabaseError& error) {
        if (!isDamageCode(error.code()))
            throw;
        markDamaged(QString::fromUtf8(error.what()));
    }
    return !m_damaged;
}

void DatabaseWorker::noteFailure(std::exception_ptr failure) {
    if (!m_connection || m_damaged)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        if (!isDamageCode(error.code()))
            return;
        try {
            checkSound();
        } catch (const std::exception& other) {
            logger().error(QStringLiteral("database check failed"),
                           {{"error", QString::fromUtf8(other.what())}});
        }
    } catch (...) {
    }
}

void DatabaseWorker::markDamaged(const QString& reason) {
    closeConnection();
    m_damaged = true;
    m_damage = reason;
    logger().error(QStringLiteral("database damaged"), {{"path", m_path}, {"error", reason}});
    emit damageChanged(true);
}

void DatabaseWorker::closeConnection() {
    m_session.reset();
    m_connection.reset();
}

QString DatabaseWorker::moveDamagedAside() {
    closeConnection();
    const QString aside =
        freeName(m_path + QStringLiteral(".damaged-") +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")));
    if (!QFile::rename(m_path, aside))
        throw std::runtime_error(
            QStringLiteral("cannot move %1 aside to %2").arg(m_path, aside).toStdString());
    // A journal left beside the damaged file belongs to it, not to the new one.
    for (const QString& suffix : journalSuffixes()) {
        if (QFileInfo::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix))
            logger().error(QStringLiteral("journal not moved aside"), {{"path", m_path + suffix}});
    }
    logger().info(QStringLiteral("damaged database moved aside"), {{"path", aside}});
    return aside;
}

void DatabaseWorker::reopenAfterReplacement() {
    m_damaged = false;
    m_damage.clear();
    session();
    emit damageChanged(false);
    markChanged(ChangeSet::untracedTables(allTables()));
}

QString DatabaseWorker::setAsideDamaged() {
    const QString aside = moveDamagedAside();
    reopenAfterReplacement();
    return aside;
}

QString DatabaseWorker::replaceDamaged(const QString& replacement) {
    const QString aside = moveDamagedAside();
    if (!QFile::rename(replacement, m_path)) {
        // The damaged file goes back: a missing database would be created empty.
        QFile::rename(aside, m_path);
        throw std::runtime_error(
            QStringLiteral("cannot move %1 to %2").arg(replacement, m_path).toStdString());
    }
    reopenAfterReplacement();
    return aside;
}

void DatabaseWorker::startPolling() {
    struct stat info {};
    const bool known = ::stat(QFile::encodeName(m_path).constData(), &info) == 0;
    m_device = known ? info.st_dev : 0;
    m_inode = known ? info.st_ino : 0;
    try {
        m_dataVersion = dataVersion();
    } catch (const std::exception& error) {
        // The first poll then counts as a change: one needless re-read at most.
        logger().error(QStringLiteral("data version not read"),
                       {{"path", m_path}, {"error", QString::fromUtf8(error.what())}});
        m_dataVersion = -1;
    }
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(kOtherConnectionsPollMs);
        connect(m_pollTimer, &QTimer::timeout, this, &DatabaseWorker::pollOtherConnections);
    }
    m_pollTimer->start();
}

qint64 DatabaseWorker::dataVersion() {
    Statement statement = m_connection->prepare(QStringLiteral("PRAGMA data_version"));
    return statement.step() ? statement.integer(0) : 0;
}

bool DatabaseWorker::fileReplaced() const {
    if (m_inode == 0)
        return false;
    struct stat info {};
    // A file that is gone is left to the next open to report.
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return false;
    return info.st_dev != m_device || info.st_ino != m_inode;
}

void DatabaseWorker::pollOtherConnections() {
    // Between tasks; a transaction is never left open, but a poll inside one
    // would see nothing of the others anyway.
    if (!m_connection || m_connection->inTransaction())
        return;
    if (fileReplaced()) {
        // Our handle still reads the old file: open the new one on next use.
        logger().info(QStringLiteral("database file replaced; opening it again"),
                      {{"path", m_path}});
        m_pollTimer->stop();
        closeConnection();
    } else {
        qint64 version = 0;
        try {
            version = dataVersion();
        } catch (const std::exception& error) {
            logger().error(QStringLiteral("data version not read"),
                           {{"path", m_path}, {"error", QString::fromUtf8(error.what())}});
            return;
        }
        if (version == m_dataVersion)
            return;
        m_dataVersion = version;
        logger().debug(QStringLiteral("database changed by another connection"),
                       {{"path", m_path}});
    }
    emit changedElsewhere();
    markChanged(ChangeSet::untracedTables(allTables()));
}

void DatabaseWorker::afterTask() {
    if (!m_session)
        return;
    const ChangeSet changes = m_session->takeCommittedChanges();
    if (!changes.isEmpty())
        markChanged(changes);
}

void DatabaseWorker::addWatch(quint64 id, TableSet tables, Rerun rerun) {
    m_watches[id] = Watch{tables, std::move(rerun), false, {}};
}

void DatabaseWorker::removeWatch(quint64 id) {
    m_watches.erase(id);
}

void DatabaseWorker::markChanged(const ChangeSet& changes) {
    emit changesCommitted(changes.tables);
    bool any = false;
    for (auto& [id, watch] : m_watches) {
        if (watch.tables & changes.tables) {
            watch.dirty = true;
            watch.pending.merge(changes);
            any = true;
        }
    }
    if (any && !m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }
}

void DatabaseWorker::flush() {
    m_flushScheduled = false;
    std::vector<quint64> ids;
    for (auto& [id, watch] : m_watches) {
        if (watch.dirty)
            ids.push_back(id);
    }
    for (quint64 id : ids) {
        auto it = m_watches.find(id);
        if (it == m_watches.end() || !it->second.dirty)
            continue;
        it->second.dirty = false;
        const ChangeSet changes = std::exchange(it->second.pending, {});
        const Rerun rerun = it->second.rerun;  // the callback may remove the watch
        rerun(*this, changes);
    }
    afterTask();
}

void DatabaseWorker::close() {
    if (m_pollTimer)
        m_pollTimer->stop();
    m_watches.clear();
    closeConnection();
}

}  // namespace lumidex
