/*
 * Turns a rendered text's spans into sorted highlight runs. It skips spans with no source text,
 * formulas without geometry and plain spans. Each remaining span becomes a Formula, Hidden or
 * Styled run. Adjacent runs of the same kind and style merge, but formulas never do. firstRunAfter
 * finds a block's first run by binary search.
 */
#include "HighlightRuns.h"

#include <algorithm>

namespace lumidex {

namespace {

bool continues(const HighlightRun& previous, const HighlightRun& next) {
    // Each formula keeps its own run, as each has its own image and overlay row.
    return previous.end == next.start && previous.kind == next.kind &&
           next.kind != HighlightRun::Kind::Formula && previous.style == next.style;
}

} // namespace

HighlightRuns highlightRuns(const RenderedText& rendered,
                            const QHash<QString, FormulaGeometry>& geometries) {
    HighlightRuns runs;
    for (const RenderSpan& span : rendered.spans) {
        if (span.actual.isEmpty())
            continue;
        HighlightRun run;
        run.start = span.sourceStart;
        run.end = span.sourceEnd();
        if (span.formula) {
            const auto geometry = geometries.constFind(span.formula->content);
            if (geometry == geometries.cend())
                continue;
            run.kind = HighlightRun::Kind::Formula;
            run.formula = *geometry;
        } else if (span.displayed.isEmpty()) {
            run.kind = HighlightRun::Kind::Hidden;
        } else if (span.style != SpanStyle{}) {
            run.style = span.style;
        } else {
            continue;
        }
        // Text split by nested elements would otherwise cost one format range each.
        if (!runs.empty() && continues(runs.back(), run))
            runs.back().end = run.end;
        else
            runs.push_back(std::move(run));
    }
    return runs;
}

HighlightRuns::const_iterator firstRunAfter(const HighlightRuns& runs, int position) {
    // partition_point needs `run.end <= position` to hold for a prefix, which sorted,
    // non-overlapping runs ensure. With runs [0,3) and [5,8), position 3 gives the second run and
    // position 2 the first.
    return std::partition_point(runs.cbegin(), runs.cend(),
                                [position](const HighlightRun& run) { return run.end <= position; });
}

} // namespace lumidex
