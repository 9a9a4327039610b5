#pragma once

#include "MetaCardList.h"
#include "core/db/DbSession.h"

#include <QList>

#include <functional>
#include <memory>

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
//
// A lean refresh (a content cap) keeps only the beginning of each content, as
// much as a tile can show; with an index slot it also keeps the search index
// of the same generation, patched from the same changes.
class SearchIndexSlot;

class MetaCardListRefresh {
public:
    struct Options {
        // Units of content kept per card; 0 keeps the whole text.
        int contentCap = 0;
        std::shared_ptr<SearchIndexSlot> index;
        // Queues `build` on the database thread, to run after the list is out.
        std::function<void(std::function<void(DbSession&)> build)> queue;
    };

    MetaCardListRefresh() = default;
    explicit MetaCardListRefresh(Options options) : m_options(std::move(options)) {}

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
    MetaCard toCard(const ListedMetaCardRow& row, const MetaCard::Lists& lists) const;
    void followIndex(DbSession& s, const ChangeSet& changes, bool patched);
    void queueIndexBuild();

    Options m_options;

    MetaCardList m_list;
    QList<Key> m_keys;  // parallel to m_list
    quint64 m_rowidEpoch = 0;
    bool m_valid = false;
    bool m_patched = false;
};

}  // namespace lumidex
