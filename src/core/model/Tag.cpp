#include "Tag.h"

#include "core/db/Rows.h"
#include "core/util/TimeUtil.h"

namespace lumidex {

Tag Tag::fromRow(const TagRow& row, int count) {
    return {row.id, row.name, count, row.createdAt, row.updatedAt};
}

QJsonObject Tag::toJson() const {
    return {
        {QLatin1String("id"), id},
        {QLatin1String("name"), name},
        {QLatin1String("count"), count},
        {QLatin1String("createdAt"), toIsoLocal(createdAt)},
        {QLatin1String("updatedAt"), toIsoLocal(updatedAt)},
    };
}

Tag Tag::fromJson(const QJsonObject& json) {
    return {
        json.value(QLatin1String("id")).toString(),
        json.value(QLatin1String("name")).toString(),
        json.value(QLatin1String("count")).toInt(),
        fromIsoLocal(json.value(QLatin1String("createdAt")).toString()),
        fromIsoLocal(json.value(QLatin1String("updatedAt")).toString()),
    };
}

QString Tag::toString() const {
    return QLatin1String("Tag{id: ") + id + QLatin1String(", name: ") + name +
           QLatin1String(", createdAt: ") + toIsoLocal(createdAt) + QLatin1String(", updatedAt: ") +
           toIsoLocal(updatedAt) + QLatin1Char('}');
}

} // namespace lumidex
