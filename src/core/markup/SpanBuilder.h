#pragma once

#include "core/markup/RenderedText.h"

namespace lumidex {

// Appends spans in source order and keeps each span's source offset: the
// actual texts of a rendering concatenate to its source.
class SpanBuilder {
public:
    // Spans showing and standing for nothing are dropped.
    RenderSpan* add(const QString& displayed, const QString& actual, SpanStyle style) {
        if (displayed.isEmpty() && actual.isEmpty())
            return nullptr;
        RenderSpan span;
        span.displayed = displayed;
        span.actual = actual;
        span.style = style;
        span.sourceStart = m_sourceOffset;
        m_sourceOffset += int(actual.size());
        m_text.spans.push_back(std::move(span));
        return &m_text.spans.back();
    }
    RenderSpan* addPlain(const QString& text, SpanStyle style) { return add(text, text, style); }

    RenderedText take() { return std::move(m_text); }

private:
    RenderedText m_text;
    int m_sourceOffset = 0;
};

inline SpanStyle boldStyle(SpanStyle style) {
    style.bold = true;
    return style;
}
inline SpanStyle italicStyle(SpanStyle style) {
    style.italic = true;
    return style;
}
inline SpanStyle referenceStyle(SpanStyle style) {
    style.reference = true;
    return style;
}
inline SpanStyle listMarkerStyle(SpanStyle style) {
    style.listMarker = true;
    return style;
}

inline QString withDollars(const QString& formula) {
    return QLatin1String("$$") + formula + QLatin1String("$$");
}

} // namespace lumidex
