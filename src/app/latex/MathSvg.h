#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

namespace lumidex {

// A typeset formula as an SVG document that QSvgRenderer draws as MathJax means it.
struct MathSvg {
    QByteArray document;
    // In MathJax units: 1000 per em, y growing downwards, the baseline at y = 0.
    QRectF viewBox;

    qreal widthEm() const { return viewBox.width() / 1000.0; }
    qreal heightEm() const { return viewBox.height() / 1000.0; }
    qreal ascentEm() const { return -viewBox.top() / 1000.0; }
    qreal descentEm() const { return viewBox.bottom() / 1000.0; }
};

// Rewrites MathJax's SVG output for QSvgRenderer, which implements SVG Tiny only and sees
// no style sheet: nested <svg> elements become transformed groups (QSvgRenderer drops
// everything after one), the properties MathJax sets from CSS are written as attributes,
// and `currentColor` becomes `colour`. Returns nullopt for input that is not an SVG
// document with a usable viewBox.
std::optional<MathSvg> prepareMathSvg(const QString& mathJaxSvg, const QColor& colour);

} // namespace lumidex
