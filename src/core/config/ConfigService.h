#pragma once

#include "ConfigRepository.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lumidex {

// Settings kept inside the database (so they travel with backups), read
// through a watched map of `config_rows` that follows every change. `watch`
// rises after every set; the tags and projects screens observe it.
class ConfigService : public QObject {
    Q_OBJECT
public:
    explicit ConfigService(ConfigRepository& repository, QObject* parent = nullptr);

    // The process-wide service over the application's database; first call
    // on the UI thread.
    static ConfigService& instance();

    ChangeCounter& watch() { return m_watch; }

    // The key's value, or "" when the key has no row.
    QFuture<QString> get(const QString& key);
    QFuture<void> set(const QString& key, const QString& value);
    // Reads the value, computes the new one and writes it, as one step on
    // the database thread, so that two updates never interleave.
    QFuture<QString> update(const QString& key, std::function<QString(const QString&)> change);

private:
    struct State {
        QMutex mutex;
        QHash<QString, QString> values;
    };

    void ensureWatched();

    ConfigRepository& m_repository;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    WatchSubscription m_subscription;
    ChangeCounter m_watch;
};

}  // namespace lumidex
