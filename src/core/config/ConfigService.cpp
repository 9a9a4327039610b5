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
    m_subscription = m_repository.database().watch(
        Table::ConfigRows, [](DbSession& s) { return ConfigRepository::listConfig(s); }, this,
        [this](QHash<QString, QString> values) {
            // Changes made through `set` have raised the counter already;
            // this catches the rows replaced underneath (a restore).
            const bool changed = m_lastSeen && *m_lastSeen != values;
            m_lastSeen = std::move(values);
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
    return update(key, [value](const QString&) { return value; }).then([](const QString&) {});
}

QFuture<QString> ConfigService::update(const QString& key,
                                       std::function<QString(const QString&)> change) {
    ensureWatched();
    return m_repository.database().run([this, key, change](DbSession& s) {
        const QString next = change(ConfigRepository::listConfig(s).value(key));
        ConfigRepository::createOrUpdate(s, key, next);
        m_repository.written();
        m_watch.raise();
        return next;
    });
}

} // namespace lumidex
