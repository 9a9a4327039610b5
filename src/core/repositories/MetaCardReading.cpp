// The reading side of MetaCardRepository: rows into full cards, watched lists,
// lookups and suggestion lists.
#include "MetaCardRepository.h"

#include "CardLinkIndex.h"
#include "MetaCardListRefresh.h"
#include "core/db/DatabaseError.h"

#include <QSet>

namespace lumidex {

namespace {

QString like(const QString& text) {
    return QStringLiteral("%") + text + QStringLiteral("%");
}

}  // namespace

MetaCard MetaCardRepository::supplyRowToMetaCard(DbSession& s, const MetaCardRow& row) {
    const QStringList ids{row.id};
    CardLinkIndex links;
    links.addTags(s.listMetaCardTagRowsByCardIds(ids));
    links.addEdges(s.listEdgeRowsWithCardByCardIds(ids, true));
    links.addReferences(s.listReferenceRowsWithCardByCardIds(ids, true));
    return MetaCard::fromRow(row, links.listsOf(row.id));
}

std::optional<MetaCard> MetaCardRepository::retrieveMetaCardById(DbSession& s, const QString& id) {
    const std::optional<MetaCardRow> row = s.retrieveMetaCardRowById(id);
    if (!row)
        return std::nullopt;
    return supplyRowToMetaCard(s, *row);
}

QFuture<std::optional<MetaCard>> MetaCardRepository::retrieveMetaCardById(const QString& id) {
    return m_db.run([id](DbSession& s) { return retrieveMetaCardById(s, id); });
}

MetaCard MetaCardRepository::retrieveMetaCardByTitle(DbSession& s, const QString& title) {
    const std::optional<MetaCardRow> row = s.retrieveMetaCardRowByTitle(title);
    if (!row)
        throw RowCountError(QStringLiteral("no card titled %1").arg(title));
    return supplyRowToMetaCard(s, *row);
}

QFuture<MetaCard> MetaCardRepository::retrieveMetaCardByTitle(const QString& title) {
    return m_db.run([title](DbSession& s) { return retrieveMetaCardByTitle(s, title); });
}

QFuture<std::optional<QString>> MetaCardRepository::retrieveTagById(const QString& tagId) {
    return m_db.run([tagId](DbSession& s) -> std::optional<QString> {
        const std::optional<TagRow> row = s.retrieveTagRowById(tagId);
        return row ? std::optional<QString>(row->name) : std::nullopt;
    });
}

QList<MetaCard> MetaCardRepository::convertMetaCardRowsToMetaCards(DbSession& s,
                                                                   const QList<MetaCardRow>& rows) {
    // Index by id in row order; a later row with the same id replaces the earlier.
    QStringList ids;
    QHash<QString, qsizetype> rowById;
    ids.reserve(rows.size());
    rowById.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto it = rowById.find(rows[i].id);
        if (it == rowById.end()) {
            rowById.insert(rows[i].id, i);
            ids.append(rows[i].id);
        } else {
            *it = i;
        }
    }

    CardLinkIndex links;
    links.addTags(s.listMetaCardTagRowsByCardIds(ids));
    links.addEdges(s.listEdgeRowsWithCardByCardIds(ids));
    links.addReferences(s.listReferenceRowsWithCardByCardIds(ids));

    QList<MetaCard> cards;
    cards.reserve(ids.size());
    for (const QString& id : ids)
        cards.append(MetaCard::fromRow(rows[rowById.value(id)], links.listsOf(id)));
    return cards;
}

MetaCardList MetaCardRepository::listAllMetaCards(DbSession& s) {
    return MetaCardListRefresh().next(s, {});
}

WatchSubscription MetaCardRepository::watchListAllMetaCards(
    QObject* context, std::function<void(MetaCardList)> onList,
    std::function<void(const QString&)> onError) {
    // Built on the database thread, one list after the other, and delivered
    // in build order, so a newer list is never followed by an older one.
    auto refresh = std::make_shared<MetaCardListRefresh>();
    return m_db.watchChanges(
        kCardListTables,
        [refresh](DbSession& s, const ChangeSet& changes) { return refresh->next(s, changes); },
        context, std::move(onList), std::move(onError));
}

WatchSubscription MetaCardRepository::watchSharedCardList(
    QObject* context, std::function<void(MetaCardList)> onList,
    std::function<void(const QString&)> onError) {
    MyDatabase* db = &m_db;
    auto refresh = std::make_shared<MetaCardListRefresh>(MetaCardListRefresh::Options{
        kListContentCap, m_db.searchIndexSlot(),
        [db](std::function<void(DbSession&)> build) { db->run(std::move(build)); }});
    return m_db.watchChanges(
        kCardListTables,
        [refresh](DbSession& s, const ChangeSet& changes) { return refresh->next(s, changes); },
        context, std::move(onList), std::move(onError));
}

QHash<QString, QString> MetaCardRepository::readContents(DbSession& s, const QStringList& ids) {
    QHash<QString, QString> contents;
    // In batches, within SQLite's limit on bound values.
    constexpr qsizetype batch = 500;
    for (qsizetype start = 0; start < ids.size(); start += batch) {
        const QStringList part = ids.mid(start, batch);
        QString sql = QStringLiteral("SELECT id, content FROM meta_card_rows WHERE id IN (");
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += (i > 0 ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(i + 1);
        Statement statement = s.connection().prepare(sql + QLatin1Char(')'));
        for (qsizetype i = 0; i < part.size(); ++i)
            statement.bind(int(i + 1), part[i]);
        while (statement.step())
            contents.insert(statement.text(0), statement.text(1));
    }
    return contents;
}

QFuture<QHash<QString, QString>> MetaCardRepository::readContents(const QStringList& ids) {
    return m_db.run([ids](DbSession& s) { return readContents(s, ids); });
}

void MetaCardRepository::completeContents(DbSession& s, QList<MetaCard>& cards) {
    QStringList ids;
    for (const MetaCard& card : cards) {
        if (!card.isContentComplete())
            ids.append(card.id());
    }
    if (ids.isEmpty())
        return;
    const QHash<QString, QString> contents = readContents(s, ids);
    cards.removeIf([&](const MetaCard& card) {
        return !card.isContentComplete() && !contents.contains(card.id());
    });
    for (MetaCard& card : cards) {
        if (!card.isContentComplete())
            card.setContent(contents.value(card.id()));
    }
}

WatchSubscription MetaCardRepository::watchRetrieveMetaCardById(
    const QString& id, QObject* context, std::function<void(MetaCard)> onCard,
    std::function<void(const QString&)> onError) {
    return m_db.watch(
        Table::MetaCardRows,
        [id](DbSession& s) {
            std::optional<MetaCard> card = retrieveMetaCardById(s, id);
            if (!card)
                throw RowCountError(QStringLiteral("card %1 no longer exists").arg(id));
            return *card;
        },
        context, std::move(onCard), std::move(onError));
}

QList<Tag> MetaCardRepository::listTagWithCounts(DbSession& s) {
    const QList<TagRow> rows = s.listTagRows();
    QHash<QString, int> counts;
    for (const ListTagWithMetaCardCountsResult& count : s.listTagWithMetaCardCounts())
        counts.insert(count.tagId, count.count);
    QList<Tag> tags;
    tags.reserve(rows.size());
    for (const TagRow& row : rows)
        tags.append(Tag::fromRow(row, counts.value(row.id, 0)));
    return tags;
}

WatchSubscription MetaCardRepository::watchListTagWithCounts(
    QObject* context, std::function<void(QList<Tag>)> onTags,
    std::function<void(const QString&)> onError) {
    // The counts follow the links: a tag's last card trashed or untagged.
    return m_db.watch(TableSet(Table::TagRows) | Table::MetaCardTagRows,
                      [](DbSession& s) { return listTagWithCounts(s); }, context,
                      std::move(onTags), std::move(onError));
}

QList<MetaCard> MetaCardRepository::listMetaCardsByTitles(DbSession& s, const QStringList& titles) {
    QList<MetaCard> cards;
    if (titles.isEmpty())
        return cards;
    for (const ListMetaCardsByTitlesResult& row : s.listMetaCardsByTitles(titles))
        cards.append(MetaCard(MetaCard::Init{.id = row.id, .title = row.title}));
    return cards;
}

QFuture<QList<MetaCard>> MetaCardRepository::listMetaCardsByTitles(const QStringList& titles) {
    return m_db.run([titles](DbSession& s) { return listMetaCardsByTitles(s, titles); });
}

QList<MetaCard> MetaCardRepository::listMetaCardsBySearch(DbSession& s, const QString& text) {
    QList<MetaCard> cards;
    if (text.trimmed().isEmpty())
        return cards;
    const QList<MetaCardRow> rows = s.listMetaCardsBySearch(like(text));
    cards.reserve(rows.size());
    for (const MetaCardRow& row : rows)
        cards.append(MetaCard::fromRow(row));
    return cards;
}

QFuture<QList<MetaCard>> MetaCardRepository::listMetaCardsBySearch(const QString& text) {
    if (text.trimmed().isEmpty())
        return QtFuture::makeReadyFuture(QList<MetaCard>());
    return m_db.run([text](DbSession& s) { return listMetaCardsBySearch(s, text); });
}

QList<MetaCard> MetaCardRepository::listMetaCardsByTag(DbSession& s, const QString& tagName,
                                                       const QList<MetaCard>& cards) {
    QSet<QString> tagged;
    for (const MetaCardTagRow& link : s.listMetaCardTagsByTag(tagName))
        tagged.insert(link.metaCardId);
    QList<MetaCard> result;
    for (const MetaCard& card : cards) {
        if (tagged.contains(card.id()))
            result.append(card);
    }
    return result;
}

QFuture<QList<MetaCard>> MetaCardRepository::listMetaCardsByTag(const QString& tagName,
                                                                const QList<MetaCard>& cards) {
    return m_db.run(
        [tagName, cards](DbSession& s) { return listMetaCardsByTag(s, tagName, cards); });
}

QFuture<QList<MetaCard>> MetaCardRepository::listNewestMetaCards(int limit) {
    return m_db.run([limit](DbSession& s) {
        return convertMetaCardRowsToMetaCards(s, s.listNewestMetaCards(limit));
    });
}

QFuture<QList<MetaCard>> MetaCardRepository::listMetaCardsByFuzzyName(
    const QString& text, const QStringList& excludeIds) {
    return m_db.run([text, excludeIds](DbSession& s) {
        QList<MetaCard> cards;
        for (const ListMetaCardsByFuzzyNameResult& row :
             s.listMetaCardsByFuzzyName(like(text), excludeIds))
            cards.append(MetaCard(MetaCard::Init{.id = row.id, .title = row.title}));
        return cards;
    });
}

QStringList MetaCardRepository::listTagNamesByFuzzyName(DbSession& s, const QString& text,
                                                        const QStringList& excludeNames) {
    QStringList names;
    for (const ListTagsByFuzzyNameResult& row : s.listTagsByFuzzyName(like(text), excludeNames))
        names.append(row.name);
    return names;
}

QFuture<QStringList> MetaCardRepository::listTagNamesByFuzzyName(const QString& text,
                                                                 const QStringList& excludeNames) {
    return m_db.run(
        [text, excludeNames](DbSession& s) { return listTagNamesByFuzzyName(s, text, excludeNames); });
}

}  // namespace lumidex
