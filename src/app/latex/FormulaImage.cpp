/*
 * Turns MathJax SVG into a transparent QImage in the requested colour. Whole pixel rows lie above
 * and below the baseline. For inline formulas it can add padding rows so that Qt's middle
 * alignment puts the formula's baseline on the text's baseline.
 */
#include "FormulaImage.h"

#include "MathSvg.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace lumidex {

FormulaPadding middleAlignedPadding(int ascent, int descent, qreal middleOffset) {
    // Padding goes to whichever side brings ascent minus descent to middleOffset. For example,
    // ascent 12, descent 4 and offset 4 give excess 4, so bottom padding 4, and 12 − (4 + 4) = 4.
    const int excess = qRound(ascent - descent - middleOffset);
    return excess >= 0 ? FormulaPadding{0, excess} : FormulaPadding{-excess, 0};
}

std::optional<FormulaImage> renderFormula(const QString& mathJaxSvg, const QColor& colour,
                                          int pixelSize, std::optional<qreal> middleOffset) {
    const auto svg = prepareMathSvg(mathJaxSvg, colour);
    if (!svg || pixelSize <= 0)
        return std::nullopt;
    QSvgRenderer renderer(svg->document);
    if (!renderer.isValid())
        return std::nullopt;

    // Whole pixels above and below the baseline, so that it falls on a pixel boundary.
    const qreal scale = pixelSize;
    // The 0.01 tolerance stops float noise from adding a row: 12.000001 px rounds up to 12, not
    // 13.
    const int ascent = qMax(0, qCeil(svg->ascentEm() * scale - 0.01));
    const int descent = qMax(0, qCeil(svg->descentEm() * scale - 0.01));
    const int width = qMax(1, qCeil(svg->widthEm() * scale - 0.01));
    const FormulaPadding padding =
        middleOffset ? middleAlignedPadding(ascent, descent, *middleOffset) : FormulaPadding{};

    FormulaImage result;
    result.baseline = padding.top + ascent;
    // The height is clamped to at least 1 so that an empty formula still yields a valid image.
    result.image = QImage(width, qMax(1, padding.top + ascent + descent + padding.bottom),
                          QImage::Format_ARGB32_Premultiplied);
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The SVG's top is placed at baseline − unrounded ascent, so its own baseline lands exactly on
    // row `baseline` even though the ascent was rounded up.
    const QRectF target(0, result.baseline - svg->ascentEm() * scale, svg->widthEm() * scale,
                        svg->heightEm() * scale);
    renderer.render(&painter, target);
    // The SVG was coloured with RGB only, so the alpha is applied here. DestinationIn scales every
    // pixel's alpha by colour.alpha() / 255 in one pass.
    if (colour.alpha() < 255) {
        // Glyph fills and outlines overlap; fading them one by one would darken the overlap.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(result.image.rect(), QColor(0, 0, 0, colour.alpha()));
    }
    return result;
}

} // namespace lumidex
