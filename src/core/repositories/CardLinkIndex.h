#pragma once

#include "core/db/JoinRows.h"
#include "core/model/MetaCard.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumidex {

// Groups the rows of the three link loaders by card id, so that full cards
// can be assembled from one read of each.
class CardLinkIndex {
public:
    void addTags(const QList<MetaCardTagJoinRow>& rows);
    void addTags(const QList<CardTagName>& rows);
    void addEdges(const QList<EdgeJoinRow>& rows);
    void addReferences(const QList<ReferenceJoinRow>& rows);

    MetaCard::Lists listsOf(const QString& cardId) const;

private:
    // One shared light card per id: the same card appears in many lists.
    MetaCard linkCard(const CardIdTitle& card);

    QHash<QString, QStringList> m_tags;
    QHash<QString, QList<MetaCard>> m_from;
    QHash<QString, QList<MetaCard>> m_to;
    QHash<QString, QList<MetaCard>> m_references;
    QHash<QString, QList<MetaCard>> m_referenced;
    QHash<QString, MetaCard> m_linkCards;
};

}  // namespace lumidex
