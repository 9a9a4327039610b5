#pragma once

#include "Rows.h"

#include <QString>

namespace lumidex {

// Identifier and title of a card as read through a join alias.
struct CardIdTitle {
    QString id;
    QString title;
    bool operator==(const CardIdTitle&) const = default;
};

// One parent link: aliases "child" and "parent" of meta_card_rows.
struct EdgeJoinRow {
    CardIdTitle child;
    CardIdTitle parent;
    bool operator==(const EdgeJoinRow&) const = default;
};

// One reference: "referenced" holds the reference in its content, "reference"
// is the card referred to.
struct ReferenceJoinRow {
    CardIdTitle referenced;
    CardIdTitle reference;
    bool operator==(const ReferenceJoinRow&) const = default;
};

struct MetaCardTagJoinRow {
    MetaCardTagRow metaCardTag;
    TagRow tag;
};

// A tag of a card, by name: all the card list needs of a tag link.
struct CardTagName {
    QString cardId;
    QString tagId;
    QString name;
};

// A card row with the keys of its place in the card list. The sync columns,
// which cards do not carry, are left unread.
struct ListedMetaCardRow {
    qint64 rowid = 0;
    qint64 updatedAt = 0;
    MetaCardRow row;
    // The whole content's length in UTF-16 units when `row.content` holds
    // only its beginning; -1 when it is whole.
    qint64 contentLength = -1;
};

// Narrow results of the fixed statements.
struct ListTagsByFuzzyNameResult {
    QString id;
    QString name;
};
struct ListTagWithMetaCardCountsResult {
    QString tagId;
    int count = 0;
};
struct ListMetaCardsByTitlesResult {
    QString id;
    QString title;
};
struct ListMetaCardsByFuzzyNameResult {
    QString id;
    QString title;
};
struct ListProjectsWithMetaCardCountsResult {
    QString projectId;
    int count = 0;
};

}  // namespace lumidex
