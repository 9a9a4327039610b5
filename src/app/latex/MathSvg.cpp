/*
 * Rewrites MathJax's SVG into a form that QSvgRenderer draws as intended. One streaming
 * reader/writer pass copies the document and replaces currentColor with the requested RGB colour.
 * It turns nested <svg> viewports into <g> transforms, refits extender glyphs that MathJax clips,
 * and writes out as attributes the styling that MathJax leaves to its style sheet. Rewriter keeps
 * a stack of open elements so that each child knows whether its parent is an error node or a
 * nested viewport. The root must be an <svg> with a usable viewBox, which is returned alongside
 * the rewritten document; any XML error gives nullopt.
 */
#include "MathSvg.h"

#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace lumidex {
namespace {

std::optional<QRectF> parseViewBox(QStringView text) {
    // Values may be separated by whitespace, commas or both. A width or height of zero or less is
    // rejected because later code divides by it.
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    const auto parts = text.toString().split(separator, Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    qreal values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

// A missing or unparsable attribute gives the fallback.
qreal number(const QXmlStreamAttributes& attributes, QLatin1StringView name, qreal fallback) {
    bool ok = false;
    const qreal value = attributes.value(name).toDouble(&ok);
    return ok ? value : fallback;
}

QString fixed(qreal value) {
    // Three decimals with trailing zeros removed: 2.500 becomes "2.5" and 100.000 becomes "100";
    // the regex only ever matches after the point.
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QString::number(value, 'f', 3).remove(trailingZeros);
}

// The transform that places a nested viewport's contents in its parent's coordinates.
QString viewportTransform(const QXmlStreamAttributes& attributes) {
    // For example, x 10, y 20, width 500, height 400 and viewBox (100, 0, 1000, 800) give sx = sy
    // = 0.5 and translate(-40,20) scale(0.5,0.5). preserveAspectRatio is not applied; each axis
    // scales on its own.
    const qreal x = number(attributes, "x"_L1, 0);
    const qreal y = number(attributes, "y"_L1, 0);
    const auto box = parseViewBox(attributes.value("viewBox"_L1));
    if (!box)
        return QStringLiteral("translate(%1,%2)").arg(fixed(x), fixed(y));
    // When width or height is missing, the viewBox size is used, which makes the scale on that
    // axis 1.
    const qreal sx = number(attributes, "width"_L1, box->width()) / box->width();
    const qreal sy = number(attributes, "height"_L1, box->height()) / box->height();
    return QStringLiteral("translate(%1,%2) scale(%3,%4)")
        .arg(fixed(x - box->x() * sx), fixed(y - box->y() * sy), fixed(sx), fixed(sy));
}

// Bounds of the points of an absolute path (control points included), as in MathJax's
// glyph outlines; nullopt for relative commands or anything unexpected.
std::optional<QRectF> pathBounds(const QString& d) {
    // Each token is either a command letter or a number with an optional sign, fraction and
    // exponent.
    static const QRegularExpression token(
        QStringLiteral("[A-Za-z]|-?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    struct Range {
        qreal low = qInf();
        qreal high = -qInf();
        void add(qreal value) {
            low = qMin(low, value);
            high = qMax(high, value);
        }
    } xs, ys;
    QChar command;
    int index = 0; // of the number within the current command, to tell x from y
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const QString text = it.next().captured();
        if (text.front().isLetter()) {
            command = text.front();
            if (!QStringLiteral("MLHVQTCSZ").contains(command))
                return std::nullopt;
            index = 0;
            continue;
        }
        // H numbers are x and V numbers are y; for other commands numbers alternate x, y. For
        // example, "M10 20L30 40" gives xs 10..30 and ys 20..40.
        const bool isX = command == u'H' || (command != u'V' && index % 2 == 0);
        (isX ? xs : ys).add(text.toDouble());
        ++index;
    }
    // A path with no numbers leaves low above high, which gives nullopt.
    if (xs.low > xs.high || ys.low > ys.high)
        return std::nullopt;
    return QRectF(QPointF(xs.low, ys.low), QPointF(xs.high, ys.high));
}

// MathJax stretches an extender glyph by scaling it half as much again as needed and
// letting a nested viewport clip it. QSvgRenderer cannot clip, so scale the glyph's ink
// to span the viewport exactly instead: an extender is uniform along its axis, so this
// draws the same. Returns nullopt when the path is not such an extender.
std::optional<QString> fitExtender(const QString& transform, const QString& d,
                                   const QRectF& viewport) {
    static const QRegularExpression scale(
        QStringLiteral("^\\s*scale\\(\\s*([-\\d.eE]+)[\\s,]+([-\\d.eE]+)\\s*\\)\\s*$"));
    // Only a bare scale(sx,sy) transform qualifies; anything else is left as it is.
    const auto match = scale.match(transform);
    const auto ink = match.hasMatch() ? pathBounds(d) : std::nullopt;
    if (!ink)
        return std::nullopt;
    const qreal sx = match.captured(1).toDouble();
    const qreal sy = match.captured(2).toDouble();
    // The stretched axis is the one whose scale is not 1. For a vertical extender with ink top 100
    // and height 500 in a viewport from 0 to 1000, k is 2 and translate(0,-200) maps 100→0 and
    // 600→1000. MathJax's own sy is dropped.
    if (sx == 1 && sy != 1 && ink->height() > 0) {
        const qreal k = viewport.height() / ink->height();
        return QStringLiteral("translate(0,%1) scale(1,%2)")
            .arg(fixed(viewport.top() - k * ink->top()), fixed(k));
    }
    if (sy == 1 && sx != 1 && ink->width() > 0) {
        const qreal k = viewport.width() / ink->width();
        return QStringLiteral("translate(%1,0) scale(%2,1)")
            .arg(fixed(viewport.left() - k * ink->left()), fixed(k));
    }
    return std::nullopt;
}

// One entry for each open element, pushed on start and popped on end.
struct Element {
    QString name;
    bool isError = false;
    std::optional<QRectF> viewport; // the viewBox of a nested <svg>, in its own units
};

class Rewriter {
public:
    // HexRgb drops the alpha; renderFormula applies it afterwards.
    Rewriter(const QString& source, const QColor& colour)
        : m_reader(source), m_writer(&m_output), m_colour(colour.name(QColor::HexRgb)) {}

    std::optional<MathSvg> run() {
        while (!m_reader.atEnd()) {
            // Cases not handled here, such as comments and processing instructions, are not
            // copied.
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return std::nullopt;
                break;
            case QXmlStreamReader::EndElement:
                m_writer.writeEndElement();
                m_stack.removeLast();
                break;
            case QXmlStreamReader::Characters:
                m_writer.writeCharacters(m_reader.text().toString());
                break;
            default:
                break;
            }
        }
        // m_viewBox is unset when the input had no root element at all.
        if (m_reader.hasError() || !m_viewBox)
            return std::nullopt;
        m_writer.writeEndDocument();
        return MathSvg{m_output, *m_viewBox};
    }

private:
    bool startElement() {
        const QString name = m_reader.name().toString();
        const QXmlStreamAttributes attributes = m_reader.attributes();
        // The parent's flags are read before the push, because afterwards last() is the current
        // element.
        const bool parentIsError = !m_stack.isEmpty() && m_stack.last().isError;
        const bool inViewport = !m_stack.isEmpty() && m_stack.last().viewport.has_value();
        const QRectF parentViewport = inViewport ? *m_stack.last().viewport : QRectF();
        // Only a nested <svg> records a viewport, so paths placed directly under the root are
        // never refitted.
        m_stack.append({name, attributes.value("data-mml-node"_L1) == u"merror",
                        m_stack.isEmpty() || name != u"svg"
                            ? std::nullopt
                            : parseViewBox(attributes.value("viewBox"_L1))});

        // Only xmlns and viewBox are written for the root; its other attributes are dropped, so
        // the drawn size comes only from the caller's target rectangle.
        if (m_stack.size() == 1) {
            if (name != u"svg")
                return false;
            m_viewBox = parseViewBox(attributes.value("viewBox"_L1));
            if (!m_viewBox)
                return false;
            m_writer.writeStartElement(QStringLiteral("svg"));
            m_writer.writeAttribute(QStringLiteral("xmlns"),
                                    QStringLiteral("http://www.w3.org/2000/svg"));
            m_writer.writeAttribute(QStringLiteral("viewBox"),
                                    attributes.value("viewBox"_L1).toString());
            return true;
        }

        QXmlStreamAttributes out;
        if (name == u"svg") {
            // A nested viewport becomes a group whose transform maps its viewBox into the parent;
            // its non-viewport attributes carry over, recoloured.
            m_writer.writeStartElement(QStringLiteral("g"));
            out.append(QStringLiteral("transform"), viewportTransform(attributes));
            for (const auto& attribute : attributes) {
                static const QStringList viewportAttributes = {
                    QStringLiteral("x"),       QStringLiteral("y"),
                    QStringLiteral("width"),   QStringLiteral("height"),
                    QStringLiteral("viewBox"), QStringLiteral("preserveAspectRatio")};
                if (!viewportAttributes.contains(attribute.qualifiedName()))
                    out.append(attribute.qualifiedName().toString(), recolour(attribute.value()));
            }
        } else {
            m_writer.writeStartElement(name);
            // Refitting is tried only for a path that sits directly inside a nested viewport,
            // which is where MathJax clips extenders.
            const auto fitted =
                inViewport && name == u"path"
                    ? fitExtender(attributes.value("transform"_L1).toString(),
                                  attributes.value("d"_L1).toString(), parentViewport)
                    : std::nullopt;
            for (const auto& attribute : attributes) {
                const auto key = attribute.qualifiedName();
                // stroke-thickness is not written out; addStyleSheetProperties reads it from the
                // input to set stroke-width.
                if (key == u"stroke-thickness")
                    continue;
                out.append(key.toString(),
                           fitted && key == u"transform" ? *fitted : recolour(attribute.value()));
            }
            addStyleSheetProperties(name, attributes, parentIsError, out);
        }
        m_writer.writeAttributes(out);
        return true;
    }

    // MathJax's style sheet rules, as attributes where the element does not set them.
    static void addStyleSheetProperties(const QString& name, const QXmlStreamAttributes& in,
                                        bool parentIsError, QXmlStreamAttributes& out) {
        // The default is checked against the input, so any attribute the element sets itself wins.
        auto setDefault = [&](const QString& key, const QString& value) {
            if (!in.hasAttribute(key))
                out.append(key, value);
        };
        // Glyph shapes carry data-c and get a thin stroke by default.
        if ((name == u"path" || name == u"use") && in.hasAttribute(QStringLiteral("data-c")))
            setDefault(QStringLiteral("stroke-width"), QStringLiteral("3"));
        const bool tableRule = (name == u"line" && in.hasAttribute(QStringLiteral("data-line"))) ||
                               (name == u"rect" && in.hasAttribute(QStringLiteral("data-frame")));
        // Table rules and frames get an unfilled stroke of stroke-thickness, or 70 by default. The
        // mjx-dashed and mjx-dotted classes add a dash pattern.
        if (tableRule) {
            const QString thickness = in.value("stroke-thickness"_L1).toString();
            setDefault(QStringLiteral("stroke-width"),
                       thickness.isEmpty() ? QStringLiteral("70") : thickness);
            setDefault(QStringLiteral("fill"), QStringLiteral("none"));
            const auto classes = in.value("class"_L1);
            if (classes.contains(u"mjx-dashed")) {
                setDefault(QStringLiteral("stroke-dasharray"), QStringLiteral("140"));
            } else if (classes.contains(u"mjx-dotted")) {
                setDefault(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
                setDefault(QStringLiteral("stroke-dasharray"), QStringLiteral("0,140"));
            }
        }
        // The error colours reach only direct children of an merror node, since parentIsError
        // looks one level up.
        if (parentIsError && name == u"g") {
            setDefault(QStringLiteral("fill"), QStringLiteral("red"));
            setDefault(QStringLiteral("stroke"), QStringLiteral("red"));
        } else if (parentIsError && name == u"rect" &&
                   in.hasAttribute(QStringLiteral("data-background"))) {
            setDefault(QStringLiteral("fill"), QStringLiteral("yellow"));
            setDefault(QStringLiteral("stroke"), QStringLiteral("none"));
        }
    }

    // The replacement ignores case and also applies inside composite values such as style strings.
    QString recolour(QStringView value) const {
        QString text = value.toString();
        text.replace(QStringLiteral("currentColor"), m_colour, Qt::CaseInsensitive);
        return text;
    }

    QXmlStreamReader m_reader;
    QByteArray m_output;
    QXmlStreamWriter m_writer;
    QString m_colour;
    QList<Element> m_stack;
    std::optional<QRectF> m_viewBox;
};

} // namespace

std::optional<MathSvg> prepareMathSvg(const QString& mathJaxSvg, const QColor& colour) {
    // Each call builds a fresh Rewriter, so no state is carried between documents.
    return Rewriter(mathJaxSvg, colour).run();
}

} // namespace lumidex
