#pragma once

#include "HighlightRuns.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextCharFormat>

namespace lumidex {

// The character formats of the live markup, for one font and palette.
// Hidden characters keep their place in the text but draw nothing and take
// (nearly) no room; a typeset formula's first character takes the room of
// the image drawn over it, the rest of its source is hidden.
class HighlightFormats {
public:
    // `designMetrics` as the document lays out text, so measured advances match.
    void setStyle(const QFont& font, bool designMetrics, const QColor& accent);

    QTextCharFormat styled(SpanStyle style) const;
    const QTextCharFormat& hidden(QChar character);
    QTextCharFormat formulaHead(QChar character, const FormulaGeometry& formula);

    // Pixel size of a font tall enough above and below the baseline for the image.
    int formulaPixelSize(const FormulaGeometry& formula) const;

private:
    qreal advance(QChar character, int pixelSize, int stretch = QFont::Unstretched) const;

    QFont m_font;
    bool m_designMetrics = false;
    int m_pixelSize = 0;
    QColor m_accent;
    qreal m_ascentPerPixel = 0.8;
    qreal m_descentPerPixel = 0.2;
    QHash<QChar, QTextCharFormat> m_hidden;
};

} // namespace lumidex
