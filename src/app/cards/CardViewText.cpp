#include "CardViewText.h"

#include "CardContentHtml.h"

#include <QTextDocument>

#include <algorithm>

namespace lumidex {

namespace {

bool isBreakable(const RenderSpan& span) {
    return !span.formula && !span.referenceTarget && span.mapsUnitForUnit();
}

// Length of the line break ("\n" or "\r\n") ending or starting `text`.
int breakAtEnd(const QString& text) {
    if (!text.endsWith(QLatin1Char('\n')))
        return 0;
    return text.endsWith(QStringLiteral("\r\n")) ? 2 : 1;
}
int breakAtStart(const QString& text) {
    if (text.startsWith(QStringLiteral("\r\n")))
        return 2;
    return text.startsWith(QLatin1Char('\n')) ? 1 : 0;
}

// A typeset display formula is a block of its own (a table), so the line
// breaks around it would each add an empty line. They stay in the rendering
// as hidden spans: not drawn, still copied.
RenderedText hideBreaksAroundBlockFormulas(const RenderedText& text) {
    RenderedText out;
    bool afterBlock = false;
    for (const RenderSpan& span : text.spans) {
        const bool block = span.formula && span.formula->display;
        if (block && !out.spans.empty() && isBreakable(out.spans.back())) {
            RenderSpan& before = out.spans.back();
            if (const int length = breakAtEnd(before.displayed)) {
                RenderSpan hidden = before;
                hidden.actual = before.actual.right(length);
                hidden.displayed.clear();
                before.displayed.chop(length);
                before.actual.chop(length);
                hidden.sourceStart = before.sourceEnd();
                if (before.actual.isEmpty())
                    out.spans.pop_back();
                out.spans.push_back(hidden);
            }
        }
        const int length = afterBlock && isBreakable(span) ? breakAtStart(span.displayed) : 0;
        if (length > 0) {
            RenderSpan hidden = span;
            hidden.displayed.clear();
            hidden.actual = span.actual.left(length);
            out.spans.push_back(hidden);
            RenderSpan rest = span;
            rest.displayed.remove(0, length);
            rest.actual.remove(0, length);
            rest.sourceStart += length;
            if (!rest.actual.isEmpty())
                out.spans.push_back(rest);
        } else {
            out.spans.push_back(span);
        }
        afterBlock = block;
    }
    return out;
}

QString px(qreal value) { return QString::number(value, 'f', 1) + QStringLiteral("px"); }

// Qt's characters for the start and end of a frame (a table is one).
bool isFrameMarker(QChar c) { return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1; }

}  // namespace

CardViewText::CardViewText(const MetaCard& card, const CardContentHtml& html, Style style)
    : m_title(card.title()), m_hasContent(card.hasContent()) {
    // One block for the title, one for the content: the block separator is the
    // only document character between them.
    m_html = QStringLiteral("<div style=\"font-size:18px; font-weight:700; "
                            "letter-spacing:-0.4px; line-height:") +
             px(18 * 1.5) + QStringLiteral(";\">") + m_title.toHtmlEscaped() +
             QStringLiteral("</div>");
    if (m_hasContent) {
        m_content = hideBreaksAroundBlockFormulas(html.render(card.content()));
        m_html += QStringLiteral("<div style=\"margin-top:28px; font-size:") +
                  px(style.contentPixelSize) + QStringLiteral("; line-height:") +
                  px(style.contentPixelSize * style.contentLineHeight) + QStringLiteral(";\">") +
                  html.html(m_content) + QStringLiteral("</div>");
    }
    // Only the tables of display formulas add positions; without them the
    // document is not built twice.
    const bool hasBlocks = std::any_of(m_content.spans.begin(), m_content.spans.end(),
                                       [](const RenderSpan& span) {
                                           return span.formula && span.formula->display;
                                       });
    if (hasBlocks)
        mapDocumentPositions();
}

void CardViewText::mapDocumentPositions() {
    QTextDocument document;
    document.setHtml(m_html);
    const int count = document.characterCount();
    m_offsets.reserve(count);
    int offset = 0;
    for (int position = 0; position < count; ++position) {
        m_offsets.push_back(offset);
        if (!isFrameMarker(document.characterAt(position)))
            ++offset;
    }
    // Anything else Qt might add would shift every later offset: rather
    // positions as they come than a mapping known to be wrong.
    if (offset != length() + 1)
        m_offsets.clear();
}

int CardViewText::length() const {
    return int(m_title.size()) + (m_hasContent ? 1 + m_content.displayedLength() : 0);
}

int CardViewText::offsetAt(int position) const {
    if (m_offsets.empty() || position < 0)
        return position;
    return position < int(m_offsets.size()) ? m_offsets[position] : length();
}

QString CardViewText::actualText(int from, int to) const {
    from = qBound(0, offsetAt(from), length());
    to = qBound(from, offsetAt(to), length());
    if (from == to)
        return {};
    const int titleLength = int(m_title.size());
    QString text;
    if (from < titleLength) {
        if (from == 0)
            text += QStringLiteral("# ");
        text += m_title.mid(from, qMin(to, titleLength) - from);
    }
    if (!m_hasContent)
        return text;
    if (from <= titleLength && to > titleLength)
        text += QStringLiteral("\n\n");
    const int contentStart = titleLength + 1;
    if (to > contentStart)
        text += m_content.actualTextOf(qMax(from, contentStart) - contentStart, to - contentStart);
    return text;
}

}  // namespace lumidex
