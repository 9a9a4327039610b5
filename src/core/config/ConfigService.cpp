#include "ConfigService.h"

#include <QMutexLocker>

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
    // The map is refreshed by the watched read itself, on the database
    // thread, so every later task there sees the current values.
    std::shared_ptr<State> state = m_state;
    m_subscription = m_repository.database().watch(
        Table::ConfigRows,
        [state](DbSession& s) {
            QHash<QString, QString> values = ConfigRepository::listConfig(s);
            QMutexLocker lock(&state->mutex);
            state->values = values;
            return values.size();
        },
        this, [](qsizetype) {});
}

QFuture<QString> ConfigService::get(const QString& key) {
    ensureWatched();
    return m_repository.database().run([state = m_state, key](DbSession&) {
        QMutexLocker lock(&state->mutex);
        return state->values.value(key);
    });
}

QFuture<void> ConfigService::set(const QString& key, const QString& value) {
    return update(key, [value](const QString&) { return value; }).then([](const QString&) {});
}

QFuture<QString> ConfigService::update(const QString& key,
                                       std::function<QString(const QString&)> change) {
    ensureWatched();
    return m_repository.database().run([this, state = m_state, key, change](DbSession& s) {
        QString current;
        {
            QMutexLocker lock(&state->mutex);
            current = state->values.value(key);
        }
        const QString next = change(current);
        ConfigRepository::createOrUpdate(s, key, next);
        {
            QMutexLocker lock(&state->mutex);
            state->values.insert(key, next);
        }
        m_repository.written();
        m_watch.raise();
        return next;
    });
}

}  // namespace lumidex
