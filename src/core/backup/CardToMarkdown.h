#pragma once

#include "core/model/MetaCard.h"

#include <QString>
#include <QStringList>

namespace lumidex::CardToMarkdown {

// The card's file name inside a Markdown export: the title cut to 240 UTF-16
// units (never between the halves of a surrogate pair, "..." marking the
// cut), with path separators as ":" and control characters as blanks, then
// ".md". Equal titles give equal names; the exporter tells them apart.
QString title(const MetaCard& card);

// "[[a]], [[b]]": the items as references in the card markup.
QString referenceCards(const QStringList& items);

// The file text: a heading with the title, a list of id, tags, parents and
// children (the last three only when present), a blank line, then the content
// as stored. Lines end with "\n"; there is no final newline beyond the
// content's own.
QString content(const MetaCard& card);

} // namespace lumidex::CardToMarkdown
