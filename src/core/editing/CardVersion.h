#pragma once

#include "core/db/DbSession.h"
#include "core/model/MetaCard.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumidex {

// The stored version of a card that an edit started from: what the editor
// showed, and the time of the write that produced it (tags and links change
// that time too).
struct CardVersion {
    QString title;
    QString content;
    std::optional<QDateTime> updatedAt;

    static CardVersion of(const MetaCard& card);
    // Whether the card's stored row is no longer this version: changed or
    // deleted since, by another process or another screen.
    bool isOutdated(DbSession& s, const QString& cardId) const;
};

// The edit as a card of its own (a new id, no creation time), keeping its
// title, content, tags and parents, so that it is stored beside the version
// it would otherwise overwrite.
MetaCard asSeparateCard(const MetaCard& edit);

} // namespace lumidex
