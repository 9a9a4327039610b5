/*
 * Prints rendered spans as text so that rendering tests can compare a whole rendering as one
 * string, with invisible and non-ASCII units made readable.
 */
#pragma once

#include "core/markup/RenderedText.h"

#include <QString>
#include <QStringList>

namespace lumidex::test {

// Printable form of a text: non-ASCII and control units as \uXXXX.
inline QString escapedUnits(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// One line per rendering, for table-driven comparisons:
// "\u200b\u200b"=>"**" b | "a" b | "[[T]]" ref jump:T | "\ufffc"=>"$$x$$" formula:inline
inline QString dumpSpans(const RenderedText& text) {
    QStringList parts;
    for (const RenderSpan& span : text.spans) {
        QString part = QLatin1Char('"') + escapedUnits(span.displayed) + QLatin1Char('"');
        // The actual text is printed only when it differs from what is displayed, as with hidden
        // markup or a formula's object character.
        if (span.actual != span.displayed)
            part += QLatin1String("=>\"") + escapedUnits(span.actual) + QLatin1Char('"');
        // Flags follow in a fixed order, so expected strings must list them in the same order.
        if (span.style.bold)
            part += QLatin1String(" b");
        if (span.style.italic)
            part += QLatin1String(" i");
        if (span.style.reference)
            part += QLatin1String(" ref");
        if (span.style.listMarker)
            part += QLatin1String(" list");
        if (span.referenceTarget)
            part += QLatin1String(" jump:") + escapedUnits(*span.referenceTarget);
        if (span.formula)
            part += span.formula->display ? QLatin1String(" formula:display")
                                          : QLatin1String(" formula:inline");
        parts << part;
    }
    return parts.join(QLatin1String(" | "));
}

} // namespace lumidex::test
