/*
 * Reads and writes the key/value settings rows. The static operations work inside a DbSession the
 * caller already holds. The instance methods schedule work on the database and raise the change
 * counter.
 */
#include "ConfigRepository.h"

namespace lumidex {

ConfigRepository::ConfigRepository(MyDatabase& db) : m_db(db) {}

QHash<QString, QString> ConfigRepository::listConfig(DbSession& s) {
    QHash<QString, QString> config;
    for (const ConfigRow& row : s.listConfigRows())
        config.insert(row.id, row.value);
    return config;
}

WatchSubscription ConfigRepository::watchConfig(
    QObject* context, std::function<void(QHash<QString, QString>)> onConfig) {
    return m_db.watch(Table::ConfigRows, [](DbSession& s) { return listConfig(s); }, context,
                      std::move(onConfig));
}

void ConfigRepository::createOrUpdate(DbSession& s, const QString& key, const QString& value) {
    ConfigRowsCompanion row;
    row.id = key;
    row.value = value;
    s.createOrUpdateConfigRow(row);
}

QFuture<void> ConfigRepository::createOrUpdate(const QString& key, const QString& value) {
    return m_db.run([this, key, value](DbSession& s) {
        createOrUpdate(s, key, value);
        // The counter is raised inside the same database job, after the row is written.
        m_watch.raise();
    });
}

}  // namespace lumidex
