#include "Pinning.h"

#include "ConfigService.h"
#include "core/model/TextUtil.h"

namespace lumidex {

namespace {

// A stored list may hold an id twice (written by a version that pinned on
// every click); the first, most recent place counts.
QStringList pinnedIds(const QString& value) {
    QStringList ids = split(value);
    ids.removeDuplicates();
    return ids;
}

} // namespace

QFuture<QStringList> pinned(ConfigService& config, const QString& key) {
    return config.get(key).then([](const QString& value) { return pinnedIds(value); });
}

QFuture<void> pin(ConfigService& config, const QString& key, const QString& id) {
    return config
        .update(key,
                [id](const QString& value) {
                    QStringList ids = pinnedIds(value);
                    if (!ids.contains(id))
                        ids.prepend(id);
                    return ids.join(QLatin1Char(','));
                })
        .then([](const QString&) {});
}

QFuture<void> unpin(ConfigService& config, const QString& key, const QString& id) {
    return config
        .update(key,
                [id](const QString& value) {
                    QStringList ids = pinnedIds(value);
                    ids.removeOne(id);
                    return ids.join(QLatin1Char(','));
                })
        .then([](const QString&) {});
}

} // namespace lumidex
