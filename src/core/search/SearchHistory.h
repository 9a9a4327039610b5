#pragma once

#include <QString>
#include <QStringList>

namespace lumidex {

class KeyValueStore;

// The last queries with which a result was opened, most recent first, at
// most 20, stored under "search_history" joined with "|,|" (no escaping: an
// entry holding "|,|" comes back as several).
class SearchHistory {
public:
    static QStringList get();
    // Puts the query in front (an entry added again moves there); returns
    // the list as saved.
    static QStringList add(const QString& query);
    // Removes every entry equal to the query; returns the list as saved.
    static QStringList remove(const QString& query);

    // The same over an explicit store (tests, tools).
    static QStringList get(KeyValueStore& store);
    static QStringList add(KeyValueStore& store, const QString& query);
    static QStringList remove(KeyValueStore& store, const QString& query);

    // Trims, drops blank and repeated entries (keeping the first), keeps the
    // first 20.
    static QStringList clean(const QStringList& entries);
    static QString serialize(const QStringList& entries);
    static QStringList deserialize(const QString& text);
};

}  // namespace lumidex
