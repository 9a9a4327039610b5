#pragma once

#include "MetaCardList.h"
#include "core/db/DbSession.h"

#include <QList>

namespace lumidex {

// The tables a full card is made of.
inline constexpr TableSet kCardListTables = TableSet(Table::MetaCardRows) |
                                            Table::MetaCardTagRows | Table::TagRows |
                                            Table::EdgeRows | Table::ReferenceRows;

// Keeps one watched card list up to date on the database thread. The first
// run reads every card; later runs re-read only the cards a change touched,
// with the cards whose link lists show them, and patch those into the
// previous list. Whatever the change cannot be followed to cards (a restore,
// a renumbering vacuum, a failed run) makes the next run read everything.
class MetaCardListRefresh {
public:
    MetaCardList next(DbSession& s, const ChangeSet& changes);

    // Whether the last list came from patching the one before.
    bool patched() const { return m_patched; }

private:
    // Where a card stands in the list: newest update first, then the later insert.
    struct Key {
        qint64 updatedAt = 0;
        qint64 rowid = 0;
        bool before(const Key& other) const {
            return updatedAt != other.updatedAt ? updatedAt > other.updatedAt
                                                : rowid > other.rowid;
        }
    };

    bool canPatch(const DbSession& s, const ChangeSet& changes) const;
    MetaCardList readAll(DbSession& s);
    MetaCardList patch(DbSession& s, const ChangeSet& changes);

    MetaCardList m_list;
    QList<Key> m_keys;  // parallel to m_list
    quint64 m_rowidEpoch = 0;
    bool m_valid = false;
    bool m_patched = false;
};

}  // namespace lumidex
