#include "SearchHistory.h"

#include "core/storage/KeyValueStore.h"

namespace lumidex {

namespace {

const QString kKey = QStringLiteral("search_history");
const QString kSeparator = QStringLiteral("|,|");
constexpr qsizetype kMaxEntries = 20;

QStringList save(KeyValueStore& store, const QStringList& entries) {
    const QStringList cleaned = SearchHistory::clean(entries);
    store.write(kKey, SearchHistory::serialize(cleaned));
    store.sync();
    return cleaned;
}

}  // namespace

QStringList SearchHistory::clean(const QStringList& entries) {
    QStringList cleaned;
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        // Duplicates are judged after trimming: "foo " added after "foo" is
        // the same entry.
        if (!trimmed.isEmpty() && !cleaned.contains(trimmed))
            cleaned.append(trimmed);
        if (cleaned.size() == kMaxEntries)
            break;
    }
    return cleaned;
}

QString SearchHistory::serialize(const QStringList& entries) {
    return entries.join(kSeparator);
}

QStringList SearchHistory::deserialize(const QString& text) {
    if (text.isEmpty())
        return {};
    return text.split(kSeparator);
}

QStringList SearchHistory::get(KeyValueStore& store) {
    return deserialize(store.readString(kKey).value_or(QString()));
}

QStringList SearchHistory::add(KeyValueStore& store, const QString& query) {
    QStringList entries{query};
    entries.append(get(store));
    return save(store, entries);
}

QStringList SearchHistory::remove(KeyValueStore& store, const QString& query) {
    QStringList entries = get(store);
    entries.removeAll(query);
    return save(store, entries);
}

QStringList SearchHistory::get() {
    return get(getStorage());
}

QStringList SearchHistory::add(const QString& query) {
    return add(getStorage(), query);
}

QStringList SearchHistory::remove(const QString& query) {
    return remove(getStorage(), query);
}

}  // namespace lumidex
