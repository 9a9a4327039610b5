#include "CardLinkIndex.h"

namespace lumidex {

MetaCard CardLinkIndex::linkCard(const CardIdTitle& card) {
    auto it = m_linkCards.find(card.id);
    if (it == m_linkCards.end() || it->title() != card.title)
        it = m_linkCards.insert(card.id, MetaCard(MetaCard::Init{.id = card.id, .title = card.title}));
    return *it;
}

void CardLinkIndex::addTags(const QList<MetaCardTagJoinRow>& rows) {
    for (const MetaCardTagJoinRow& row : rows)
        m_tags[row.metaCardTag.metaCardId].append(row.tag.name);
}

void CardLinkIndex::addTags(const QList<CardTagName>& rows) {
    for (const CardTagName& row : rows)
        m_tags[row.cardId].append(row.name);
}

void CardLinkIndex::addEdges(const QList<EdgeJoinRow>& rows) {
    for (const EdgeJoinRow& row : rows) {
        m_from[row.child.id].append(linkCard(row.parent));
        m_to[row.parent.id].append(linkCard(row.child));
    }
}

void CardLinkIndex::addReferences(const QList<ReferenceJoinRow>& rows) {
    for (const ReferenceJoinRow& row : rows) {
        m_references[row.referenced.id].append(linkCard(row.reference));
        m_referenced[row.reference.id].append(linkCard(row.referenced));
    }
}

MetaCard::Lists CardLinkIndex::listsOf(const QString& cardId) const {
    return MetaCard::Lists{.tags = m_tags.value(cardId),
                           .from = m_from.value(cardId),
                           .references = m_references.value(cardId),
                           .referenced = m_referenced.value(cardId),
                           .to = m_to.value(cardId)};
}

}  // namespace lumidex
