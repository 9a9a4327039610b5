#include "core/markup/MarkupPatterns.h"

namespace lumidex {

PatternScanner::PatternScanner(QStringView source)
    : m_data(source.utf16()), m_size(int(source.size())) {}

bool PatternScanner::remembers(const Memo& memo, int from) {
    // No occurrence lies in [memo.from, memo.found), so the remembered answer
    // holds for any start inside that range.
    return memo.from >= 0 && memo.from <= from && from <= memo.found;
}

int PatternScanner::nextRun(Memo& memo, int from, char16_t c, int count) const {
    if (remembers(memo, from))
        return memo.found;
    int i = from;
    while (true) {
        while (i < m_size && m_data[i] != c)
            ++i;
        if (i + count > m_size) {
            i = m_size;
            break;
        }
        int length = 1;
        while (length < count && m_data[i + length] == c)
            ++length;
        if (length == count)
            break;
        // The unit after the short run is not `c`, so no run starts before it.
        i += length + 1;
    }
    memo = {from, i};
    return i;
}

int PatternScanner::nextLineTerminator(int from) const {
    if (remembers(m_lineTerminator, from))
        return m_lineTerminator.found;
    int i = from;
    while (i < m_size && !isLineTerminator(m_data[i]))
        ++i;
    m_lineTerminator = {from, i};
    return i;
}

bool PatternScanner::hasRun(int pos, char16_t c, int count) const {
    if (pos < 0 || pos + count > m_size)
        return false;
    for (int i = 0; i < count; ++i) {
        if (m_data[pos + i] != c)
            return false;
    }
    return true;
}

int PatternScanner::matchList(int pos) const {
    // "(\n+|^)\s*\* ": either alternative leads into the same greedy white-space
    // run (a line feed is white space), and giving any of it back cannot make
    // "* " match, so the marker must follow the whole run.
    if (pos >= m_size || (pos != 0 && m_data[pos] != u'\n'))
        return -1;
    int i = pos;
    while (i < m_size && isEcmaSpace(m_data[i]))
        ++i;
    if (i + 1 < m_size && m_data[i] == u'*' && m_data[i + 1] == u' ')
        return i + 2;
    return -1;
}

int PatternScanner::matchDelimited(int pos, Memo& closer, char16_t open, int openLen,
                                   char16_t close, int closeLen, int minContent,
                                   bool dotAll) const {
    if (!hasRun(pos, open, openLen))
        return -1;
    const int contentStart = pos + openLen;
    const int closeAt = nextRun(closer, contentStart + minContent, close, closeLen);
    if (closeAt >= m_size)
        return -1;
    if (!dotAll && nextLineTerminator(contentStart) < closeAt)
        return -1;
    return closeAt + closeLen;
}

int PatternScanner::matchBoldItalic(int pos) const {
    return matchDelimited(pos, m_threeStars, u'*', 3, u'*', 3, 1, false);
}

int PatternScanner::matchBold(int pos) const {
    return matchDelimited(pos, m_twoStars, u'*', 2, u'*', 2, 1, false);
}

int PatternScanner::matchItalic(int pos) const {
    return matchDelimited(pos, m_oneStar, u'*', 1, u'*', 1, 1, false);
}

int PatternScanner::matchReference(int pos) const {
    return matchDelimited(pos, m_closeBrackets, u'[', 2, u']', 2, 0, false);
}

int PatternScanner::matchLatex(int pos) const {
    return matchDelimited(pos, m_dollars, u'$', 2, u'$', 2, 0, true);
}

} // namespace lumidex
