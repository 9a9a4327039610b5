#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumidex {

// Style added by the markup; the caller's base style applies underneath.
struct SpanStyle {
    bool bold = false;
    bool italic = false;
    bool reference = false;  // drawn in the theme's accent colour
    bool listMarker = false; // drawn in weight 700

    friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

struct TypesetFormula {
    QString source; // between the "$$" markers
    bool display = false;
    QString content; // what the typesetter produced (an <img> for rich text)

    friend bool operator==(const TypesetFormula&, const TypesetFormula&) = default;
};

// One run of rendered text. `displayed` is what the user sees, `actual` the
// source it stands for; they differ for markers shown as other characters or
// hidden, and for formulas. A typeset formula is displayed as one U+FFFC,
// the character a rich-text document uses for an inline object.
struct RenderSpan {
    QString displayed;
    QString actual;
    SpanStyle style;
    int sourceStart = 0;                    // offset of `actual` in the source
    std::optional<QString> referenceTarget; // set when tapping opens this card title
    std::optional<TypesetFormula> formula;

    int sourceEnd() const { return sourceStart + int(actual.size()); }
    // Displayed and actual text map unit for unit; otherwise the span is atomic.
    bool mapsUnitForUnit() const { return displayed.size() == actual.size(); }

    friend bool operator==(const RenderSpan&, const RenderSpan&) = default;
};

// The spans of one rendered content, in source order.
class RenderedText {
public:
    std::vector<RenderSpan> spans;

    QString displayedText() const;
    QString actualText() const;
    int displayedLength() const;

    // Maps a displayed offset to the source offset it stands at. Inside an
    // atomic span (a typeset formula) it maps to the span's start; where hidden
    // markers sit, to the offset before them.
    int sourceOffset(int displayedOffset) const;
    // Maps a source offset to the displayed offset; a source offset inside an
    // atomic span or a hidden marker maps to where that span is displayed.
    int displayedOffset(int sourceOffset) const;

    // The source text behind the displayed range [from, to), for copying: a
    // typeset formula the range touches is copied whole, with its "$$"; hidden
    // markers are copied when they lie strictly inside the range, or at the
    // start or end of the whole text when the range reaches it.
    QString actualTextOf(int from, int to) const;
};

} // namespace lumidex
