#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace lumidex {

// A formula drawn for one colour and size.
struct FormulaImage {
    QImage image;     // transparent background
    int baseline = 0; // rows from the top of `image` to the formula's baseline
};

// Extra transparent rows above and below a formula.
struct FormulaPadding {
    int top = 0;
    int bottom = 0;
};

// Qt rich text lays an image with align="middle" out so that the part above the text's
// baseline exceeds the part below by `middleOffset` pixels (half the font's x-height).
// Pads a formula of the given ascent and descent (pixels) so that its own baseline lands
// on the text's baseline.
FormulaPadding middleAlignedPadding(int ascent, int descent, qreal middleOffset);

// Draws MathJax's SVG with `pixelSize` pixels to the em. nullopt when the SVG is unusable.
std::optional<FormulaImage> renderFormula(const QString& mathJaxSvg, const QColor& colour,
                                          int pixelSize, std::optional<qreal> middleOffset = {});

} // namespace lumidex
