/*
 * Builds the character formats of the live markup. Styled spans get weight, italic or accent
 * colour. Hidden characters get a transparent 1-pixel font whose letter spacing cancels the
 * glyph's advance, cached per character. A formula's first character gets a transparent, squeezed
 * glyph in a font tall enough for the image, with spacing that makes its advance equal the image
 * width. setStyle sets the font and clears the cache, so it must precede any format call.
 */
#include "HighlightFormats.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace lumidex {

namespace {

constexpr int hiddenPixelSize = 1;
constexpr int metricsPixelSize = 100;
constexpr int boldWeight = 700;
constexpr int squeezed = 1; // percent of the normal width

QTextCharFormat invisible() {
    QTextCharFormat format;
    // Absolute spacing makes the letter-spacing values below pixels.
    format.setForeground(QColor(Qt::transparent));
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    return format;
}

} // namespace

void HighlightFormats::setStyle(const QFont& font, bool designMetrics, const QColor& accent) {
    m_font = font;
    m_designMetrics = designMetrics;
    m_accent = accent;
    // Cached hidden formats were measured with the old font.
    m_hidden.clear();
    m_pixelSize = QFontInfo(font).pixelSize();
    QFont probe = font;
    // Measured at 100 pixels and divided for precision: an ascent of 93 gives 0.93 per pixel.
    probe.setPixelSize(metricsPixelSize);
    const QFontMetricsF metrics(probe);
    m_ascentPerPixel = metrics.ascent() / metricsPixelSize;
    m_descentPerPixel = metrics.descent() / metricsPixelSize;
}

QTextCharFormat HighlightFormats::styled(SpanStyle style) const {
    QTextCharFormat format;
    if (style.bold || style.listMarker)
        format.setFontWeight(boldWeight);
    if (style.italic)
        format.setFontItalic(true);
    if (style.reference)
        format.setForeground(m_accent);
    return format;
}

const QTextCharFormat& HighlightFormats::hidden(QChar character) {
    auto it = m_hidden.find(character);
    if (it == m_hidden.end()) {
        QTextCharFormat format = invisible();
        format.setProperty(QTextFormat::FontPixelSize, hiddenPixelSize);
        // Spacing is added to each character's own advance, so it cancels it.
        format.setFontLetterSpacing(-advance(character, hiddenPixelSize));
        it = m_hidden.insert(character, format);
    }
    return *it;
}

int HighlightFormats::formulaPixelSize(const FormulaGeometry& formula) const {
    const qreal above = formula.baseline;
    const qreal below = formula.height - formula.baseline;
    // With baseline 30, height 40 and ratios 0.8 and 0.2: 30 / 0.8 = 37.5 above and 10 / 0.2 = 50
    // below, so 50 pixels are needed. The 0.01 floor avoids dividing by a zero metric.
    const qreal needed = std::max(above / std::max(m_ascentPerPixel, 0.01),
                                  below / std::max(m_descentPerPixel, 0.01));
    // Never below the text's own size, so a small formula does not shrink its line.
    return std::max(m_pixelSize, int(std::ceil(needed)));
}

QTextCharFormat HighlightFormats::formulaHead(QChar character, const FormulaGeometry& formula) {
    QTextCharFormat format = invisible();
    const int pixelSize = formulaPixelSize(formula);
    format.setProperty(QTextFormat::FontPixelSize, pixelSize);
    // A selection draws text in its own colour: squeeze the glyph to a sliver.
    format.setFontStretch(squeezed);
    // Spacing is added to the glyph's advance, so the total equals the image width: a width of 60
    // and an advance of 2 give a spacing of 58.
    format.setFontLetterSpacing(formula.width - advance(character, pixelSize, squeezed));
    return format;
}

qreal HighlightFormats::advance(QChar character, int pixelSize, int stretch) const {
    // Measured the way the document lays text out: with or without design
    // metrics, advances round differently at small sizes.
    QFont font = m_font;
    font.setPixelSize(pixelSize);
    font.setStretch(stretch);
    QTextLayout layout(QString(character), font);
    QTextOption option;
    option.setUseDesignMetrics(m_designMetrics);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a laid-out line the advance counts as 0, leaving the spacing uncorrected.
    return line.isValid() ? line.horizontalAdvance() : 0;
}

} // namespace lumidex
