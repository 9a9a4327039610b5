/*
 * Joins and measures the spans of a rendering and maps offsets between displayed text and source.
 * Each mapping walks the spans in order while keeping a running displayed start. A span whose
 * displayed and actual lengths match maps unit for unit; any other span maps all of its positions
 * to one end.
 */
#include "core/markup/RenderedText.h"

#include <algorithm>

namespace lumidex {

QString RenderedText::displayedText() const {
    QString out;
    for (const RenderSpan& span : spans)
        out += span.displayed;
    return out;
}

QString RenderedText::actualText() const {
    QString out;
    for (const RenderSpan& span : spans)
        out += span.actual;
    return out;
}

int RenderedText::displayedLength() const {
    int length = 0;
    for (const RenderSpan& span : spans)
        length += int(span.displayed.size());
    return length;
}

int RenderedText::sourceOffset(int displayedOffset) const {
    int displayedStart = 0;
    for (const RenderSpan& span : spans) {
        const int length = int(span.displayed.size());
        // A span with no displayed units claims only an offset equal to its start. Spans are
        // visited in order, so an offset at a boundary before hidden markers maps to the source
        // offset before them.
        if (displayedOffset < displayedStart + length ||
            (length == 0 && displayedOffset == displayedStart)) {
            if (span.mapsUnitForUnit())
                return span.sourceStart + std::max(0, displayedOffset - displayedStart);
            return span.sourceStart;
        }
        displayedStart += length;
    }
    // An offset past the displayed end maps to the end of the source.
    return spans.empty() ? 0 : spans.back().sourceEnd();
}

int RenderedText::displayedOffset(int sourceOffset) const {
    int displayedStart = 0;
    for (const RenderSpan& span : spans) {
        // The first span whose source end lies beyond the offset holds it. For example, a formula
        // with source 3..9 shown as one unit at displayed 3 maps source 5 to displayed 3.
        if (sourceOffset < span.sourceEnd()) {
            if (span.mapsUnitForUnit())
                return displayedStart + std::max(0, sourceOffset - span.sourceStart);
            return displayedStart;
        }
        displayedStart += int(span.displayed.size());
    }
    // Offsets at or past the source end map to the displayed end.
    return displayedStart;
}

QString RenderedText::actualTextOf(int from, int to) const {
    QString out;
    if (from >= to)
        return out;
    // The total is needed to recognise hidden spans sitting at the very end of the text.
    const int total = displayedLength();
    int displayedStart = 0;
    for (const RenderSpan& span : spans) {
        const int length = int(span.displayed.size());
        const int displayedEnd = displayedStart + length;
        if (length == 0) {
            // At an inner end of the range a hidden span may belong to the
            // element before or after it; at the text's own ends it is plainly in.
            const bool inside = from < displayedStart && displayedStart < to;
            const bool atTextStart = displayedStart == 0 && from == 0;
            const bool atTextEnd = displayedStart == total && to == total;
            if (inside || atTextStart || atTextEnd)
                out += span.actual;
        } else if (from < displayedEnd && displayedStart < to) {
            // A partly covered span of equal lengths copies just the covered slice. For example,
            // "hello" displayed at 10 with range [12, 14) gives first 2 and last 4, so "ll". An
            // atomic span copies its whole actual text.
            if (span.mapsUnitForUnit()) {
                const int first = std::max(from, displayedStart) - displayedStart;
                const int last = std::min(to, displayedEnd) - displayedStart;
                out += span.actual.mid(first, last - first);
            } else {
                out += span.actual;
            }
        }
        displayedStart = displayedEnd;
    }
    return out;
}

} // namespace lumidex
