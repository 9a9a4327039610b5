#include "TileContentCut.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace lumidex {

namespace {

constexpr QChar ellipsis(0x2026);

// Bold and italic runs of one paragraph [from, to) of the displayed text.
QList<QTextLayout::FormatRange> paragraphFormats(const RenderedText& text, int from, int to) {
    QList<QTextLayout::FormatRange> formats;
    int offset = 0;
    for (const RenderSpan& span : text.spans) {
        const int start = offset;
        const int end = offset + int(span.displayed.size());
        offset = end;
        if (end <= from || start >= to ||
            !(span.style.bold || span.style.italic || span.style.listMarker))
            continue;
        QTextLayout::FormatRange range;
        range.start = std::max(start, from) - from;
        range.length = std::min(end, to) - std::max(start, from);
        range.format.setFontWeight(span.style.bold || span.style.listMarker ? QFont::Bold
                                                                            : QFont::Normal);
        range.format.setFontItalic(span.style.italic);
        formats.append(range);
    }
    return formats;
}

} // namespace

int tileCutOffset(const RenderedText& text, int lines, qreal width, const QFont& font) {
    const QString displayed = text.displayedText();
    if (lines <= 0)
        return 0;
    const qreal ellipsisWidth = QFontMetricsF(font).horizontalAdvance(ellipsis) + 1;
    int used = 0;
    int paragraphStart = 0;
    while (paragraphStart <= displayed.size()) {
        int paragraphEnd = int(displayed.indexOf(QLatin1Char('\n'), paragraphStart));
        if (paragraphEnd < 0)
            paragraphEnd = int(displayed.size());
        QTextLayout layout(displayed.mid(paragraphStart, paragraphEnd - paragraphStart), font);
        layout.setFormats(paragraphFormats(text, paragraphStart, paragraphEnd));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // An empty paragraph still takes one line.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (++used == lines) {
                const bool more =
                    paragraphStart + line.textStart() + line.textLength() < displayed.size();
                // The last line shown keeps room for its ellipsis.
                if (more)
                    line.setLineWidth(std::max(1.0, width - ellipsisWidth));
                layout.endLayout();
                const int end = paragraphStart + line.textStart() + line.textLength();
                return std::min(end, int(displayed.size()));
            }
        }
        layout.endLayout();
        paragraphStart = paragraphEnd + 1;
    }
    return int(displayed.size());
}

RenderedText cutToTileLines(const RenderedText& text, int lines, qreal width, const QFont& font) {
    const int cut = tileCutOffset(text, lines, width, font);
    if (cut >= text.displayedLength())
        return text;
    RenderedText result;
    int offset = 0;
    for (const RenderSpan& span : text.spans) {
        const int length = int(span.displayed.size());
        if (offset + length <= cut) {
            result.spans.push_back(span);
            offset += length;
            continue;
        }
        const int keep = cut - offset;
        if (keep > 0 && span.mapsUnitForUnit()) {
            RenderSpan head = span;
            head.displayed = span.displayed.left(keep);
            head.actual = span.actual.left(keep);
            result.spans.push_back(head);
        }
        break;
    }
    // The cut ends before the break of its last line, or after the break
    // before an empty line; an empty span left over is dropped.
    if (!result.spans.empty() && result.spans.back().displayed.isEmpty())
        result.spans.pop_back();
    RenderSpan tail;
    tail.displayed = QString(ellipsis);
    tail.actual = tail.displayed;
    tail.sourceStart = result.spans.empty() ? 0 : result.spans.back().sourceEnd();
    result.spans.push_back(tail);
    return result;
}

} // namespace lumidex
