/*
 * Runs asynchronous get, set and update of settings on the database. A database watch is started
 * on first use. It compares the rows with a shared snapshot and raises m_watch only for changes
 * not made here. update writes the value into that snapshot so its own write is never counted
 * twice.
 */
#include "ConfigService.h"

namespace lumidex {

ConfigService::ConfigService(ConfigRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository) {}

ConfigService& ConfigService::instance() {
    static ConfigRepository repository(MyDatabase::instance());
    static ConfigService* service = new ConfigService(repository);
    return *service;
}

void ConfigService::ensureWatched() {
    if (m_subscription.isActive())
        return;
    // Changes made through `set` raise the counter themselves; this catches
    // rows replaced underneath (a restore).
    m_subscription = m_repository.database().watch(
        Table::ConfigRows,
        [seen = m_seen](DbSession& s) {
            QHash<QString, QString> values = ConfigRepository::listConfig(s);
            // The first read only fills the snapshot and reports no change, since there is nothing
            // to compare yet.
            const bool changed = seen->values && *seen->values != values;
            seen->values = std::move(values);
            return changed;
        },
        this,
        [this](bool changed) {
            if (changed)
                m_watch.raise();
        });
}

QFuture<QString> ConfigService::get(const QString& key) {
    ensureWatched();
    return m_repository.database().run(
        [key](DbSession& s) { return ConfigRepository::listConfig(s).value(key); });
}

QFuture<void> ConfigService::set(const QString& key, const QString& value) {
    // set is update with a change that ignores the old value; the continuation drops the returned
    // string.
    return update(key, [value](const QString&) { return value; }).then([](const QString&) {});
}

QFuture<QString> ConfigService::update(const QString& key,
                                       std::function<QString(const QString&)> change) {
    ensureWatched();
    return m_repository.database().run([this, seen = m_seen, key, change](DbSession& s) {
        const QString next = change(ConfigRepository::listConfig(s).value(key));
        ConfigRepository::createOrUpdate(s, key, next);
        // Before the watch's first read the snapshot stays empty. That read then takes the current
        // rows, including this write, as its baseline.
        if (seen->values)
            seen->values->insert(key, next);
        // Both the repository's counter and the service's counter are raised.
        m_repository.written();
        m_watch.raise();
        return next;
    });
}

}  // namespace lumidex
