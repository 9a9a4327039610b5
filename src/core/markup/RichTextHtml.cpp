/*
 * Writes a rendering as HTML for Qt's rich-text views, and converts card titles to and from
 * "card:" links. Each span becomes its escaped displayed text, wrapped in bold, italic and then
 * link or colour tags, and the tags close in reverse order. A formula span contributes its typeset
 * content unescaped instead. The whole output sits in one pre-wrap span so spaces are kept.
 */
#include "core/markup/RichTextHtml.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>

namespace lumidex {

namespace {

const QLatin1String cardScheme("card:");

// Appends to `out` rather than returning a new string. The quote is escaped as well because the
// same routine writes attribute values in colorStyle.
void appendEscaped(QString& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\n':
            // Qt's HTML reader drops line feeds next to tags even in pre-wrap.
            out += QLatin1String("<br>");
            break;
        case u'\r':
            // CR LF is one break; the CR keeps its place as a zero-width space.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                out += QChar(0x200B);
            else
                out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
}

// Returns an empty string when there is no colour, so callers can append the result
// unconditionally.
QString colorStyle(const QString& color) {
    if (color.isEmpty())
        return {};
    QString out = QLatin1String(" style=\"color: ");
    appendEscaped(out, color);
    out += QLatin1Char('"');
    return out;
}

void appendSpan(QString& out, const RenderSpan& span, const RichTextHtmlOptions& options) {
    // This check must come before the empty check and the escaping: a formula's displayed text is
    // U+FFFC, but its content is written as it is.
    if (span.formula) {
        out += span.formula->content;
        return;
    }
    // Spans that display nothing, such as hidden markers, write nothing.
    if (span.displayed.isEmpty())
        return;
    // List markers are emitted bold to match their weight-700 style.
    const bool bold = span.style.bold || span.style.listMarker;
    if (bold)
        out += QLatin1String("<b>");
    if (span.style.italic)
        out += QLatin1String("<i>");
    if (span.referenceTarget) {
        out += QLatin1String("<a href=\"") + cardLink(*span.referenceTarget) + QLatin1Char('"') +
               colorStyle(options.accentColor) + QLatin1Char('>');
    } else if (span.style.reference && !options.accentColor.isEmpty()) {
        out += QLatin1String("<span") + colorStyle(options.accentColor) + QLatin1Char('>');
    }
    appendEscaped(out, span.displayed);
    if (span.referenceTarget)
        out += QLatin1String("</a>");
    else if (span.style.reference && !options.accentColor.isEmpty())
        out += QLatin1String("</span>");
    if (span.style.italic)
        out += QLatin1String("</i>");
    if (bold)
        out += QLatin1String("</b>");
}

} // namespace

QString toRichTextHtml(const RenderedText& text, const RichTextHtmlOptions& options) {
    QString out = QLatin1String("<span style=\"white-space: pre-wrap\">");
    for (const RenderSpan& span : text.spans)
        appendSpan(out, span, options);
    out += QLatin1String("</span>");
    return out;
}

QString cardLink(const QString& title) {
    // Percent-encoding leaves only ASCII, so fromLatin1 loses nothing. For example, "a b" becomes
    // "card:a%20b".
    return cardScheme + QString::fromLatin1(QUrl::toPercentEncoding(title));
}

std::optional<QString> titleFromCardLink(const QString& link) {
    // A link without the scheme prefix is not a card link.
    if (!link.startsWith(cardScheme))
        return std::nullopt;
    // Decoded by hand: QString::fromUtf8 would drop a title's leading BOM.
    const QByteArray utf8 = QByteArray::fromPercentEncoding(link.mid(cardScheme.size()).toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(utf8));
}

} // namespace lumidex
