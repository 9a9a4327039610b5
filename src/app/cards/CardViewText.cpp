#include "CardViewText.h"

#include "CardContentHtml.h"

namespace lumidex {

CardViewText::CardViewText(const MetaCard& card, const CardContentHtml& html)
    : m_title(card.title()), m_hasContent(card.hasContent()) {
    // One block for the title, one for the content: the block separator is the
    // only document character between them.
    m_html = QStringLiteral("<div style=\"font-size:18px; font-weight:700; "
                            "letter-spacing:-0.4px; line-height:150%;\">") +
             m_title.toHtmlEscaped() + QStringLiteral("</div>");
    if (m_hasContent) {
        m_content = html.render(card.content());
        m_html += QStringLiteral("<div style=\"margin-top:28px; line-height:170%;\">") +
                  html.html(m_content) + QStringLiteral("</div>");
    }
}

int CardViewText::length() const {
    return int(m_title.size()) + (m_hasContent ? 1 + m_content.displayedLength() : 0);
}

QString CardViewText::actualText(int from, int to) const {
    from = qBound(0, from, length());
    to = qBound(from, to, length());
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
