#pragma once

#include "ConfigRepository.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumidex {

// Settings kept inside the database (so they travel with backups). Values
// are read from `config_rows` on the database thread each time, so a restore
// can never leave a stale copy to be written back. `watch` rises after every
// set and whenever the rows change otherwise (a restore); the tags and
// projects screens observe it.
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
    void ensureWatched();

    // The rows as last read or written here; touched on the database thread
    // only, so that a change made through `set` is never counted twice.
    struct Seen {
        std::optional<QHash<QString, QString>> values;
    };

    ConfigRepository& m_repository;
    WatchSubscription m_subscription;
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
    ChangeCounter m_watch;
};

}  // namespace lumidex
