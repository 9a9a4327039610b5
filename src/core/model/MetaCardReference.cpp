#include "MetaCardReference.h"

#include <QHashFunctions>

namespace lumidex {

QJsonObject MetaCardReference::toJson() const {
    return {{QLatin1String("id"), id}, {QLatin1String("title"), title}};
}

MetaCardReference MetaCardReference::fromJson(const QJsonObject& json) {
    return {json.value(QLatin1String("id")).toString(),
            json.value(QLatin1String("title")).toString()};
}

QString MetaCardReference::toString() const {
    return QLatin1String("MetaCardReference{id: ") + id + QLatin1String(", title: ") + title +
           QLatin1Char('}');
}

size_t qHash(const MetaCardReference& reference, size_t seed) noexcept {
    return qHashMulti(seed, reference.id, reference.title);
}

} // namespace lumidex
