#include "CardReading.h"

#include "core/repositories/CardLinkIndex.h"

namespace lumidex::cli {

QList<MetaCard> cardsOfRows(DbSession& s, const QList<MetaCardRow>& rows, CardParts parts,
                            bool everyCard) {
    QList<MetaCard> cards;
    cards.reserve(rows.size());
    if (parts == CardParts::row) {
        for (const MetaCardRow& row : rows)
            cards.append(MetaCard::fromRow(row));
        return cards;
    }
    QStringList ids;
    ids.reserve(rows.size());
    for (const MetaCardRow& row : rows)
        ids.append(row.id);
    CardLinkIndex links;
    if (!ids.isEmpty()) {
        links.addTags(everyCard ? s.listAllCardTagNames() : s.listCardTagNamesByCardIds(ids));
        // Both directions: a card's children and backlinks are other cards' rows.
        if (parts == CardParts::whole) {
            links.addEdges(everyCard ? s.listAllEdgeRowsWithCard()
                                     : s.listEdgeRowsWithCardByCardIds(ids, true));
            links.addReferences(everyCard ? s.listAllReferenceRowsWithCard()
                                          : s.listReferenceRowsWithCardByCardIds(ids, true));
        }
    }
    for (const MetaCardRow& row : rows)
        cards.append(MetaCard::fromRow(row, links.listsOf(row.id)));
    return cards;
}

QList<MetaCard> listCards(DbSession& s, const std::optional<QString>& tag, qsizetype limit,
                          CardParts parts) {
    // The index on updated_at walks the list's order, so a limit stops the
    // scan early.
    QString sql =
        QStringLiteral("SELECT id, title, content, created_at, updated_at FROM meta_card_rows");
    if (tag)
        sql += QStringLiteral(" WHERE id IN (SELECT meta_card_id FROM meta_card_tag_rows WHERE "
                              "tag_id IN (SELECT id FROM tag_rows WHERE name = ?2))");
    sql += QStringLiteral(" ORDER BY updated_at DESC, rowid DESC LIMIT ?1");
    Statement statement = s.connection().prepare(sql);
    statement.bind(1, qint64(limit < 0 ? -1 : limit));
    if (tag)
        statement.bind(2, *tag);
    QList<MetaCardRow> rows;
    while (statement.step()) {
        MetaCardRow row;
        row.id = statement.text(0);
        row.title = statement.text(1);
        row.content = statement.text(2);
        row.createdAt = statement.dateTime(3);
        row.updatedAt = statement.dateTime(4);
        rows.append(std::move(row));
    }
    return cardsOfRows(s, rows, parts, !tag && limit < 0);
}

} // namespace lumidex::cli
