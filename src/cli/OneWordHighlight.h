#pragma once

#include "core/search/HitSegments.h"

#include <QString>

namespace lumidex::cli {

// highlight(source, query), the same segments; for a one-word query of ASCII
// the first hit is found without folding every unit (a common word's hit
// lines run through megabytes of text).
HighlightedText oneWordHighlight(const QString& source, const QString& query);

} // namespace lumidex::cli
