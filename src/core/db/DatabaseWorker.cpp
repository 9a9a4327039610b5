#include "DatabaseWorker.h"

#include "Schema.h"
#include "core/util/Logger.h"

#include <QMetaObject>

#include <utility>

namespace lumidex {

DatabaseWorker::DatabaseWorker(QString path) : m_path(std::move(path)) {}

DatabaseWorker::~DatabaseWorker() = default;

DbSession& DatabaseWorker::session() {
    if (!m_session) {
        auto connection = std::make_unique<SqliteConnection>(m_path);
        schema::createOrUpgrade(*connection);
        m_connection = std::move(connection);
        m_session = std::make_unique<DbSession>(*m_connection);
        logger().debug(QStringLiteral("database opened"), {{"path", m_path}});
    }
    return *m_session;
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
    m_watches.clear();
    m_session.reset();
    m_connection.reset();
}

}  // namespace lumidex
