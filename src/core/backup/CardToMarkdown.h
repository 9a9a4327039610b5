#pragma once

#include "core/model/MetaCard.h"

#include <QString>
#include <QStringList>

namespace lumidex::CardToMarkdown {

// The card's file name inside a Markdown export: the title with path
// separators as ":" and control characters as blanks, then ".md". A title
// longer than 240 UTF-16 units, or whose name would pass 255 bytes of UTF-8,
// is cut on a character boundary (never inside a surrogate pair) so that
// it stays within both with "..." marking the cut. Equal titles give equal
// names; the exporter tells them apart.
QString title(const MetaCard& card);
// `name` (a name from title()) with " (number)" before ".md", cut further
// when that would pass 255 bytes.
QString numberedTitle(const QString& name, int number);

// "[[a]], [[b]]": the items as references in the card markup.
QString referenceCards(const QStringList& items);

// The file text: a heading with the title, a list of id, tags, parents and
// children (the last three only when present), a blank line, then the content
// as stored. Lines end with "\n"; there is no final newline beyond the
// content's own.
QString content(const MetaCard& card);

} // namespace lumidex::CardToMarkdown
