#pragma once

#include "core/markup/RenderedText.h"

#include <QFont>

namespace lumidex {

// The displayed offset after which a tile stops showing content: the end of
// the `lines`-th line when the rendered text is laid out `width` wide in
// `font` (bold and italic runs measured as drawn). The whole length when it
// fits.
int tileCutOffset(const RenderedText& text, int lines, qreal width, const QFont& font);

// The rendered text up to that offset, ending in "…" when something was cut.
// A typeset formula is kept whole or left out, never split.
RenderedText cutToTileLines(const RenderedText& text, int lines, qreal width, const QFont& font);

} // namespace lumidex
