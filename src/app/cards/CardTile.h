#pragma once

#include "core/model/MetaCard.h"

#include <QVariantMap>

namespace lumidex {

class CardContentHtml;

// What a card tile shows, as QML reads it: id, title, html, hasContent, tags,
// parents (titles), parentCount, children (titles of children that are not
// also parents), childCount (all children), linkCount, backlinkCount,
// contentLength (UTF-16 units), updated, updatedWithYear.
// `html` (the whole content's reading rendering) only when `withHtml`: list
// tiles show a cut of the content instead (TileContent).
QVariantMap cardTile(const MetaCard& card, const CardContentHtml& html, bool withHtml);

QStringList titlesOf(const QList<MetaCard>& cards);

}  // namespace lumidex
