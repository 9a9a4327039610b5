#include "MetaCardListRefresh.h"

#include "CardLinkIndex.h"
#include "core/search/SearchIndexSlot.h"
#include "core/util/Logger.h"

#include <QSet>

namespace lumidex {

namespace {

void addLinkIds(QSet<QString>& ids, const QList<MetaCard>& links) {
    for (const MetaCard& link : links)
        ids.insert(link.id());
}

// The ends of `rows` that are linked to a card of `touched` but not in `known`.
template <class Row, class First, class Second>
void addNewNeighbours(QSet<QString>& found, const QList<Row>& rows, const QSet<QString>& touched,
                      const QSet<QString>& known, First first, Second second) {
    for (const Row& row : rows) {
        const QString& a = (row.*first).id;
        const QString& b = (row.*second).id;
        if (touched.contains(a) && !known.contains(b))
            found.insert(b);
        if (touched.contains(b) && !known.contains(a))
            found.insert(a);
    }
}

}  // namespace

MetaCardList MetaCardListRefresh::next(DbSession& s, const ChangeSet& changes) {
    try {
        // Rows, links and the index in one transaction, so that each
        // generation is consistent in itself.
        return s.transaction([&] {
            const bool patchable = canPatch(s, changes);
            MetaCardList list = patchable ? patch(s, changes) : readAll(s);
            followIndex(s, changes, patchable);
            return list;
        });
    } catch (...) {
        m_valid = false;
        if (m_options.index)
            m_options.index->set({});
        throw;
    }
}

MetaCard MetaCardListRefresh::toCard(const ListedMetaCardRow& row,
                                     const MetaCard::Lists& lists) const {
    MetaCard card = MetaCard::fromRow(row.row, lists);
    if (m_options.contentCap > 0 && row.contentLength > m_options.contentCap) {
        // Never half of a surrogate pair.
        qsizetype cut = m_options.contentCap;
        if (row.row.content.at(cut - 1).isHighSurrogate())
            --cut;
        card.setContentBeginning(row.row.content.first(cut), row.contentLength);
    }
    return card;
}

void MetaCardListRefresh::followIndex(DbSession& s, const ChangeSet& changes, bool patched) {
    if (!m_options.index)
        return;
    SearchIndexSlot::Generation generation = m_options.index->current();
    if (!patched) {
        // Rows that cannot be followed one by one: nothing of the old index holds.
        m_options.index->set({nullptr, m_list});
        queueIndexBuild();
        return;
    }
    if (generation.index && !changes.cardIds.isEmpty())
        generation.index = generation.index->patched(s, changes.cardIds);
    m_options.index->set({generation.index, m_list});
    if (!generation.index)
        queueIndexBuild();
}

void MetaCardListRefresh::queueIndexBuild() {
    if (!m_options.queue || !m_options.index->claimBuild())
        return;
    m_options.queue([slot = m_options.index](DbSession& s) {
        slot->buildStarted();
        try {
            slot->setIndex(s.transaction([&] { return CardSearchIndex::build(s); }));
        } catch (const std::exception& error) {
            logger().error(QStringLiteral("search index not built"),
                           {{"error", QString::fromUtf8(error.what())}});
        }
    });
}

bool MetaCardListRefresh::canPatch(const DbSession& s, const ChangeSet& changes) const {
    return m_valid && !(changes.untraced & kCardListTables) && s.rowidEpoch() == m_rowidEpoch;
}

MetaCardList MetaCardListRefresh::readAll(DbSession& s) {
    const QList<ListedMetaCardRow> rows = s.listMetaCardsInListOrder(m_options.contentCap);
    CardLinkIndex links;
    links.addTags(s.listAllCardTagNames());
    links.addEdges(s.listAllEdgeRowsWithCard());
    links.addReferences(s.listAllReferenceRowsWithCard());

    QList<MetaCard> cards;
    QList<Key> keys;
    cards.reserve(rows.size());
    keys.reserve(rows.size());
    for (const ListedMetaCardRow& row : rows) {
        cards.append(toCard(row, links.listsOf(row.row.id)));
        keys.append({row.updatedAt, row.rowid});
    }
    m_list = MetaCardList(std::move(cards));
    m_keys = std::move(keys);
    m_rowidEpoch = s.rowidEpoch();
    m_valid = true;
    m_patched = false;
    return m_list;
}

MetaCardList MetaCardListRefresh::patch(DbSession& s, const ChangeSet& changes) {
    QSet<QString> touched = changes.cardIds;
    if (!changes.tagIds.isEmpty()) {
        for (const QString& id : s.listMetaCardIdsByTagIds(changes.tagIds.values()))
            touched.insert(id);
    }
    m_patched = true;
    if (touched.isEmpty())
        return m_list;

    // A card's link lists carry the titles of the cards at their other ends:
    // those cards are re-read too, as linked before the change...
    QSet<QString> affected = touched;
    for (const QString& id : touched) {
        if (const MetaCard* card = m_list.findById(id)) {
            addLinkIds(affected, card->from());
            addLinkIds(affected, card->to());
            addLinkIds(affected, card->references());
            addLinkIds(affected, card->referenced());
        }
    }
    // For a large part of the list, reading it all is cheaper.
    if (affected.size() > 500 && affected.size() > m_list.size() / 4)
        return readAll(s);

    QStringList ids = affected.values();
    QList<EdgeJoinRow> edges = s.listEdgeRowsWithCardByCardIds(ids, true);
    QList<ReferenceJoinRow> references = s.listReferenceRowsWithCardByCardIds(ids, true);
    // ... and as linked after it.
    QSet<QString> added;
    addNewNeighbours(added, edges, touched, affected, &EdgeJoinRow::child, &EdgeJoinRow::parent);
    addNewNeighbours(added, references, touched, affected, &ReferenceJoinRow::referenced,
                     &ReferenceJoinRow::reference);
    if (!added.isEmpty()) {
        affected.unite(added);
        ids = affected.values();
        edges = s.listEdgeRowsWithCardByCardIds(ids, true);
        references = s.listReferenceRowsWithCardByCardIds(ids, true);
    }

    const QList<ListedMetaCardRow> rows =
        s.listMetaCardsInListOrderByIds(ids, m_options.contentCap);
    CardLinkIndex links;
    links.addTags(s.listCardTagNamesByCardIds(ids));
    links.addEdges(edges);
    links.addReferences(references);

    // Both sequences are in list order: merge them, dropping the old
    // versions of the re-read cards (and the deleted ones).
    const QList<MetaCard>& old = m_list.cards();
    QList<MetaCard> cards;
    QList<Key> keys;
    cards.reserve(old.size() + rows.size());
    keys.reserve(old.size() + rows.size());
    qsizetype fresh = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (affected.contains(old[i].id()))
            continue;
        for (; fresh < rows.size(); ++fresh) {
            const Key key{rows[fresh].updatedAt, rows[fresh].rowid};
            if (!key.before(m_keys[i]))
                break;
            cards.append(toCard(rows[fresh], links.listsOf(rows[fresh].row.id)));
            keys.append(key);
        }
        cards.append(old[i]);
        keys.append(m_keys[i]);
    }
    for (; fresh < rows.size(); ++fresh) {
        cards.append(toCard(rows[fresh], links.listsOf(rows[fresh].row.id)));
        keys.append({rows[fresh].updatedAt, rows[fresh].rowid});
    }
    m_list = MetaCardList(std::move(cards));
    m_keys = std::move(keys);
    return m_list;
}

}  // namespace lumidex
