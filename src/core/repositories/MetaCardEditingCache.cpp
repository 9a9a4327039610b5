// The editor's cache of an unsaved card in the key/value store.
#include "MetaCardRepository.h"

#include "core/storage/KeyValueStore.h"
#include "core/util/Logger.h"

#include <QDateTime>
#include <QJsonDocument>

namespace lumidex {

namespace {

QString cacheKey(bool isAdd) {
    return isAdd ? QStringLiteral("AddedMetaCard") : QStringLiteral("EditedMetaCard");
}

}  // namespace

void MetaCardRepository::saveToStorage(const MetaCard& card, bool isAdd) {
    QJsonObject json = card.toJson();
    if (!isAdd)
        json.insert(QStringLiteral("cacheTimestamp"), QDateTime::currentMSecsSinceEpoch());
    m_store.write(cacheKey(isAdd), json);
    m_store.sync();
}

std::optional<MetaCard> MetaCardRepository::loadFromStorage(qint64 cardUpdatedAtMillis,
                                                            bool isAdd) {
    const std::optional<QJsonObject> json = m_store.readJson(cacheKey(isAdd));
    if (!json)
        return std::nullopt;
    const bool outdated =
        !isAdd && json->value(QStringLiteral("cacheTimestamp")).toInteger(-1) < cardUpdatedAtMillis;
    logger().info(QStringLiteral("loadFromStorage"),
                  {{"json", QString::fromUtf8(QJsonDocument(*json).toJson(QJsonDocument::Compact))},
                   {"cardUpdatedAt", QString::number(cardUpdatedAtMillis)},
                   {"isAdd", isAdd ? QStringLiteral("true") : QStringLiteral("false")},
                   {"outdated", outdated ? QStringLiteral("true") : QStringLiteral("false")}});
    if (outdated)
        return std::nullopt;
    return MetaCard::fromJson(*json);
}

}  // namespace lumidex
