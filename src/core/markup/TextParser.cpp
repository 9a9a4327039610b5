/*
 * Builds the syntax tree in one forward scan, using the pattern scanner to find where a candidate
 * element would close before committing to it. Each step either opens an element whose end is
 * known or takes units as pending text. Pending text becomes a single TextNode when flushText
 * runs, which every element opener does first and every container does at its end. m_position is
 * the single cursor shared by all methods, and each element parser leaves it at the element's end.
 */
#include "core/markup/TextParser.h"

#include "core/markup/ParseException.h"

namespace lumidex {

namespace {

// Units at which an element may begin at the top level; every other unit is text.
constexpr bool mayOpenElement(char16_t c) {
    // A line feed is listed so that a text run stops where a list item could begin.
    return c == u'*' || c == u'[' || c == u'$' || c == u'\n';
}

} // namespace

// m_source is declared before m_scanner, so the scanner is built over the stored string.
TextParser::TextParser(QString source) : m_source(std::move(source)), m_scanner(m_source) {}

std::unique_ptr<AstNode> TextParser::parse() {
    auto root = std::make_unique<AstNode>();
    // Resetting the position lets parse run again on the same parser.
    m_position = 0;
    Container container{root.get()};
    parseTopLevel(container);
    return root;
}

void TextParser::parseTopLevel(Container& root) {
    const int size = m_scanner.size();
    while (m_position < size) {
        const int pos = m_position;
        // List items are tried only at the start of the source or at a line feed, and the item
        // then starts at that unit.
        if (pos == 0 || m_scanner.at(pos) == u'\n') {
            const int end = m_scanner.matchList(pos);
            if (end >= 0) {
                parseList(root, end);
                continue;
            }
        }
        const char16_t c = m_scanner.at(pos);
        if (c == u'*') {
            // The longest marker is tried first: "***", then "**", then "*". A match counts only
            // if isUnpadded accepts the content between the markers; for "**a**" at 0, end is 5
            // and the content checked is 2..3.
            int end = m_scanner.matchBoldItalic(pos);
            if (end >= 0 && m_scanner.isUnpadded(pos + 3, end - 3)) {
                parseBoldItalic(root, end);
                continue;
            }
            end = m_scanner.matchBold(pos);
            if (end >= 0 && m_scanner.isUnpadded(pos + 2, end - 2)) {
                parseBold(root, end);
                continue;
            }
            end = m_scanner.matchItalic(pos);
            if (end >= 0 && m_scanner.isUnpadded(pos + 1, end - 1)) {
                parseItalic(root, end);
                continue;
            }
            // An unmatched "*" becomes one unit of text, so the next unit is scanned afresh.
            takeText(root, pos + 1);
        } else if (c == u'[') {
            const int end = m_scanner.matchReference(pos);
            if (end >= 0)
                parseReference(root, end);
            else
                takeText(root, pos + 1);
        } else if (c == u'$') {
            const int end = m_scanner.matchLatex(pos);
            if (end >= 0)
                parseLatex(root, end);
            else
                takeText(root, pos + 1);
        } else {
            // Plain text is taken in one run up to the next unit that could open an element.
            int next = pos + 1;
            while (next < size && !mayOpenElement(m_scanner.at(next)))
                ++next;
            takeText(root, next);
        }
    }
    // Text still pending at the end of the source becomes the last node.
    flushText(root);
}

void TextParser::parseList(Container& parent, int end) {
    flushText(parent);
    const int start = m_position;
    parent.node->add<ListDotNode>(m_source.mid(start, end - 2 - start), start, end);
    m_position = end;
}

void TextParser::parseBold(Container& parent, int end) {
    flushText(parent);
    Container bold{parent.node->add<BoldNode>(m_position, end)};
    expect(u'*', 2, markup_patterns::boldMarker);
    // The content stops before the closing marker, and italics may nest inside it.
    parseInline(bold, end - 2, true, true);
    expect(u'*', 2, markup_patterns::boldMarker);
}

void TextParser::parseItalic(Container& parent, int end) {
    flushText(parent);
    Container italic{parent.node->add<ItalicNode>(m_position, end)};
    expect(u'*', 1, markup_patterns::italicMarker);
    parseInline(italic, end - 1, false, true);
    expect(u'*', 1, markup_patterns::italicMarker);
}

void TextParser::parseBoldItalic(Container& parent, int end) {
    flushText(parent);
    Container bold{parent.node->add<BoldNode>(m_position, end)};
    expect(u'*', 2, markup_patterns::boldMarker);
    // The italic takes the third "*" and runs to the next "*", which may come
    // before the closing "***"; what is left of the content stays plain bold.
    const int italicEnd = m_scanner.matchItalic(m_position);
    // For example, "***a* b**" ending at 9 reaches this point at 2. The italic ends at 5, within
    // end - 2 = 7, and " b" stays plain bold.
    if (italicEnd < 0 || italicEnd > end - 2)
        throw ParseException(ItalicText::pattern.toString(), m_source.mid(m_position));
    parseItalic(bold, italicEnd);
    // Nesting is off here, so the rest of the content yields only text and references.
    parseInline(bold, end - 2, true, false);
    expect(u'*', 2, markup_patterns::boldMarker);
}

void TextParser::parseInline(Container& container, int limit, bool insideBold, bool allowNested) {
    while (m_position < limit) {
        const int pos = m_position;
        const char16_t c = m_scanner.at(pos);
        if (c == u'[') {
            const int end = m_scanner.matchReference(pos);
            // A reference closing past the limit would cross the element's closing marker, so its
            // "[" is taken as text instead.
            if (end >= 0 && end <= limit) {
                parseReference(container, end);
                continue;
            }
        } else if (c == u'*' && allowNested) {
            // Matching over the whole source and checking the end against the
            // limit gives the same answer as matching over the source cut there:
            // the lazy search finds the same first closing marker either way.
            if (insideBold) {
                const int end = m_scanner.matchItalic(pos);
                if (end >= 0 && end <= limit && m_scanner.isUnpadded(pos + 1, end - 1)) {
                    parseItalic(container, end);
                    continue;
                }
            } else {
                const int end = m_scanner.matchBold(pos);
                if (end >= 0 && end <= limit && m_scanner.isUnpadded(pos + 2, end - 2)) {
                    parseBold(container, end);
                    continue;
                }
            }
        }
        // A text run stops at the next "*" or "[" or at the limit, and never goes past the limit.
        int next = pos + 1;
        while (next < limit && m_scanner.at(next) != u'*' && m_scanner.at(next) != u'[')
            ++next;
        takeText(container, next);
    }
    // The content's text is flushed before the caller consumes the closing marker.
    flushText(container);
}

void TextParser::parseReference(Container& parent, int end) {
    flushText(parent);
    const int start = m_position;
    // The brackets are dropped from both ends: "[[ab]]" at 0..6 gives mid(2, 2), which is "ab".
    parent.node->add<ReferenceNode>(m_source.mid(start + 2, end - start - 4), start, end);
    m_position = end;
}

void TextParser::parseLatex(Container& parent, int end) {
    flushText(parent);
    const int start = m_position;
    // A formula is display style only when it fills its whole line: start or line feed before it,
    // and end or line feed after it.
    const bool beginsLine = start == 0 || m_scanner.at(start - 1) == u'\n';
    const bool endsLine = end == m_scanner.size() || m_scanner.at(end) == u'\n';
    parent.node->add<LatexNode>(m_source.mid(start + 2, end - start - 4), start, end,
                                beginsLine && endsLine);
    m_position = end;
}

void TextParser::takeText(Container& container, int to) {
    // Only the first take sets the start, so consecutive takes merge into one run.
    if (container.textStart < 0)
        container.textStart = m_position;
    m_position = to;
}

void TextParser::flushText(Container& container) {
    if (container.textStart < 0)
        return;
    const int start = container.textStart;
    container.node->add<TextNode>(m_source.mid(start, m_position - start), start, m_position);
    // -1 marks that nothing is pending.
    container.textStart = -1;
}

void TextParser::expect(char16_t marker, int count, QStringView pattern) {
    // Elements are only opened once their closing marker is known to lie within
    // the enclosing element, so a miss here is a parser bug, not bad input.
    for (int i = 0; i < count; ++i) {
        // The bounds check comes first, so at() is never called past the end.
        if (m_position + i >= m_scanner.size() || m_scanner.at(m_position + i) != marker)
            throw ParseException(pattern.toString(), m_source.mid(m_position));
    }
    m_position += count;
}

} // namespace lumidex
