#pragma once

#include "core/markup/RenderedText.h"

#include <QHash>
#include <QString>

#include <vector>

namespace lumidex {

// The size of a typeset formula's image, in logical pixels.
struct FormulaGeometry {
    QString imageId; // under the "latex" image provider
    qreal width = 0;
    qreal height = 0;
    qreal baseline = 0; // from the image's top

    friend bool operator==(const FormulaGeometry&, const FormulaGeometry&) = default;
};

// A source range [start, end) whose characters are drawn differently from
// plain text. Runs are sorted and never overlap; plain text has none.
struct HighlightRun {
    enum class Kind : quint8 { Styled, Hidden, Formula };

    int start = 0;
    int end = 0;
    Kind kind = Kind::Styled;
    SpanStyle style;         // Styled
    FormulaGeometry formula; // Formula: its source stands in for the image

    friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

using HighlightRuns = std::vector<HighlightRun>;

// The runs of an editing rendering. A typeset formula's content is the image
// id to look up in `geometries`; one missing there shows as source.
HighlightRuns highlightRuns(const RenderedText& rendered,
                            const QHash<QString, FormulaGeometry>& geometries);

// The first run ending after `position`.
HighlightRuns::const_iterator firstRunAfter(const HighlightRuns& runs, int position);

} // namespace lumidex
