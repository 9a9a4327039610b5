#include "Pinning.h"

#include "ConfigService.h"
#include "core/model/TextUtil.h"

namespace lumidex {

QFuture<QStringList> pinned(ConfigService& config, const QString& key) {
    return config.get(key).then([](const QString& value) { return split(value); });
}

QFuture<void> pin(ConfigService& config, const QString& key, const QString& id) {
    return config
        .update(key,
                [id](const QString& value) {
                    QStringList ids = split(value);
                    ids.prepend(id);
                    return ids.join(QLatin1Char(','));
                })
        .then([](const QString&) {});
}

QFuture<void> unpin(ConfigService& config, const QString& key, const QString& id) {
    return config
        .update(key,
                [id](const QString& value) {
                    QStringList ids = split(value);
                    ids.removeOne(id);
                    return ids.join(QLatin1Char(','));
                })
        .then([](const QString&) {});
}

}  // namespace lumidex
