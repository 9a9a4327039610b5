#pragma once

#include "core/db/MyDatabase.h"
#include "core/repositories/ChangeCounter.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <functional>

namespace lumidex {

// The settings rows of the database (`config_rows`): key, value and times.
// `watch` rises after every write.
class ConfigRepository {
public:
    explicit ConfigRepository(MyDatabase& db);

    MyDatabase& database() const { return m_db; }
    ChangeCounter& watch() { return m_watch; }

    static QHash<QString, QString> listConfig(DbSession& s);
    WatchSubscription watchConfig(QObject* context,
                                  std::function<void(QHash<QString, QString>)> onConfig);

    // Creates the row or replaces its value; the times are the database's.
    static void createOrUpdate(DbSession& s, const QString& key, const QString& value);
    QFuture<void> createOrUpdate(const QString& key, const QString& value);
    // Raises the counter after a write made through the static operation.
    void written() { m_watch.raise(); }

private:
    MyDatabase& m_db;
    ChangeCounter m_watch;
};

}  // namespace lumidex
