#include "TrashRepository.h"

#include "MetaCardRepository.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace lumidex {

TrashRepository::TrashRepository(MyDatabase& db) : m_db(db) {}

MetaCard TrashRepository::fromTrashRow(const MetaCardTrashRow& row) {
    QStringList tags;
    if (!row.tags.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(row.tags.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            throw std::runtime_error("trash entry " + row.id.toStdString() +
                                     " has unreadable tags: " + row.tags.toStdString());
        for (const QJsonValue& tag : doc.array())
            tags.append(tag.toString());
    }
    return MetaCard::fromRow(row, MetaCard::Lists{.tags = tags});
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

void TrashRepository::restoreDeletedMetaCard(DbSession& s, const MetaCard& card) {
    s.transaction([&] {
        deleteDeletedMetaCardById(s, card.id());
        MetaCardRepository::createOrUpdateMetaCard(s, card);
    });
}

QFuture<void> TrashRepository::restoreDeletedMetaCard(const MetaCard& card) {
    return m_db.run([card](DbSession& s) { restoreDeletedMetaCard(s, card); });
}

}  // namespace lumidex
