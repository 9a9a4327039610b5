#include "TrashRepository.h"

#include "MetaCardRepository.h"
#include "core/editing/SaveCard.h"
#include "core/util/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumidex {

TrashRepository::TrashRepository(MyDatabase& db) : m_db(db) {}

namespace {

QStringList tagsOfTrashRow(const MetaCardTrashRow& row) {
    QStringList tags;
    if (row.tags.isEmpty())
        return tags;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(row.tags.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        logger().error(QStringLiteral("trash entry tags unreadable"),
                       {{"id", row.id}, {"tags", row.tags}});
        return tags;
    }
    for (const QJsonValue& tag : doc.array()) {
        if (tag.isString() && !tag.toString().isEmpty())
            tags.append(tag.toString());
    }
    return tags;
}

}  // namespace

MetaCard TrashRepository::fromTrashRow(const MetaCardTrashRow& row) {
    return MetaCard::fromRow(row, MetaCard::Lists{.tags = tagsOfTrashRow(row)});
}

void TrashRepository::createDeletedMetaCard(DbSession& s, const MetaCard& card) {
    s.createDeletedMetaCardRow(card.toDeletedMetaCardRow());
}

QFuture<void> TrashRepository::createDeletedMetaCard(const MetaCard& card) {
    return m_db.run([card](DbSession& s) { createDeletedMetaCard(s, card); });
}

QList<MetaCard> TrashRepository::listDeletedMetaCards(DbSession& s) {
    QList<MetaCard> cards;
    for (const MetaCardTrashRow& row : s.listDeletedMetaCards())
        cards.append(fromTrashRow(row));
    return cards;
}

WatchSubscription TrashRepository::watchListDeletedMetaCard(
    QObject* context, std::function<void(QList<MetaCard>)> onList,
    std::function<void(const QString&)> onError) {
    return m_db.watch(Table::MetaCardTrashRows, [](DbSession& s) { return listDeletedMetaCards(s); },
                      context, std::move(onList), std::move(onError));
}

void TrashRepository::deleteDeletedMetaCardById(DbSession& s, const QString& id) {
    s.deleteDeletedMetaCardRowById(id);
}

QFuture<void> TrashRepository::deleteDeletedMetaCardById(const QString& id) {
    return m_db.run([id](DbSession& s) { deleteDeletedMetaCardById(s, id); });
}

QFuture<void> TrashRepository::clear() {
    return m_db.run([](DbSession& s) {
        s.clearTrash();
        s.vacuum();
    });
}

MetaCard TrashRepository::restoreDeletedMetaCard(DbSession& s, const MetaCard& card,
                                                 const QDateTime& now) {
    return s.transaction([&] {
        deleteDeletedMetaCardById(s, card.id());
        MetaCard restored = card;
        restored.setTitle(settledTitle(s, card, now));
        if (restored.title() != card.title())
            logger().info(QStringLiteral("restored under a new title"),
                          {{"id", card.id()}, {"title", restored.title()}});
        MetaCardRepository::createOrUpdateMetaCard(s, restored);
        return restored;
    });
}

QFuture<MetaCard> TrashRepository::restoreDeletedMetaCard(const MetaCard& card) {
    return m_db.run([card](DbSession& s) { return restoreDeletedMetaCard(s, card); });
}

}  // namespace lumidex
