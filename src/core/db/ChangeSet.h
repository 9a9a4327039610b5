#pragma once

#include "Table.h"

#include <QSet>
#include <QString>

namespace lumidex {

// What committed writes changed. Tables in `untraced` changed in ways not
// followed to single cards, so readers of them must read everything again;
// for the other tables the touched cards (and tags) are listed. A link row
// counts for the card that owns it: the card at its other end is found
// through the links of the owner, before and after.
struct ChangeSet {
    TableSet tables;
    TableSet untraced;
    QSet<QString> cardIds;
    QSet<QString> tagIds;

    static ChangeSet untracedTables(TableSet changed) { return {changed, changed, {}, {}}; }

    bool isEmpty() const { return !tables; }
    void merge(const ChangeSet& other) {
        tables |= other.tables;
        untraced |= other.untraced;
        cardIds.unite(other.cardIds);
        tagIds.unite(other.tagIds);
    }
};

}  // namespace lumidex
