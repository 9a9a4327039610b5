#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace lumidex {

class ConfigService;

// Pinned ids per kind, most recently pinned first, stored as one setting
// joined with ",".
inline const QString kProjectStickToTopIds = QStringLiteral("project_stick_to_top_ids");
inline const QString kTagStickToTopIds = QStringLiteral("tag_stick_to_top_ids");

// Each id once, at its first place.
QFuture<QStringList> pinned(ConfigService& config, const QString& key);
// Puts the id in front; an id pinned already keeps its place. Both write the
// list back (without repeats) also when it did not change otherwise.
QFuture<void> pin(ConfigService& config, const QString& key, const QString& id);
QFuture<void> unpin(ConfigService& config, const QString& key, const QString& id);

inline QFuture<QStringList> pinnedProjects(ConfigService& c) {
    return pinned(c, kProjectStickToTopIds);
}
inline QFuture<void> pinProject(ConfigService& c, const QString& id) {
    return pin(c, kProjectStickToTopIds, id);
}
inline QFuture<void> unpinProject(ConfigService& c, const QString& id) {
    return unpin(c, kProjectStickToTopIds, id);
}
inline QFuture<QStringList> pinnedTags(ConfigService& c) {
    return pinned(c, kTagStickToTopIds);
}
inline QFuture<void> pinTag(ConfigService& c, const QString& id) {
    return pin(c, kTagStickToTopIds, id);
}
inline QFuture<void> unpinTag(ConfigService& c, const QString& id) {
    return unpin(c, kTagStickToTopIds, id);
}

// `items` with the pinned ones first, in pin order (ids naming no item are
// skipped), then the others in their own order.
template <class T, class IdOf>
QList<T> pinnedFirst(const QList<T>& items, const QStringList& pinnedIds, IdOf idOf) {
    QList<T> result;
    QList<bool> taken(items.size(), false);
    for (const QString& id : pinnedIds) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!taken[i] && idOf(items[i]) == id) {
                result.append(items[i]);
                taken[i] = true;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!taken[i])
            result.append(items[i]);
    }
    return result;
}

} // namespace lumidex
