#include "WordMatcher.h"

#include <QChar>

namespace lumidex {

char16_t WordMatcher::fold(char16_t unit) {
    if (unit < 128)
        return (unit >= u'a' && unit <= u'z') ? char16_t(unit - (u'a' - u'A')) : unit;
    const char32_t upper = QChar::toUpper(char32_t(unit));
    // A fold must stay one UTF-16 unit and must not turn a non-ASCII unit into
    // ASCII (so "ſ" does not match "s").
    if (upper < 128 || upper > 0xFFFF)
        return unit;
    return char16_t(upper);
}

WordMatcher::WordMatcher(const QStringList& words) : m_words(words) {
    m_folded.reserve(words.size());
    for (const QString& word : words) {
        QString folded(word.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < word.size(); ++i)
            folded[i] = QChar(fold(word[i].unicode()));
        int group = -1;
        for (const Word& earlier : std::as_const(m_folded)) {
            if (earlier.folded == folded) {
                group = earlier.group;
                break;
            }
        }
        if (group < 0) {
            group = int(m_groupSizes.size());
            m_groupSizes.append(0);
        }
        ++m_groupSizes[group];
        m_folded.append({folded, group});
        if (folded.isEmpty()) {
            m_hasEmptyWord = true;
            continue;
        }
        const char16_t first = folded.front().unicode();
        if (first < 128)
            m_asciiFirst[first] = true;
        else if (!m_otherFirst.contains(first))
            m_otherFirst.append(first);
    }
}

bool WordMatcher::mayStartWord(char16_t unit) const {
    if (unit < 128)
        return m_asciiFirst[fold(unit)];
    return !m_otherFirst.isEmpty() && m_otherFirst.contains(fold(unit));
}

int WordMatcher::wordAt(const QString& text, qsizetype position) const {
    const qsizetype available = text.size() - position;
    const QChar* at = text.constData() + position;
    for (qsizetype k = 0; k < m_folded.size(); ++k) {
        const QString& word = m_folded[k].folded;
        if (word.size() > available)
            continue;
        qsizetype i = 0;
        while (i < word.size() && fold(at[i].unicode()) == word[i].unicode())
            ++i;
        if (i == word.size())
            return int(k);
    }
    return -1;
}

void WordMatcher::scan(const QString& text, QList<bool>& removed, qsizetype& remaining) const {
    const qsizetype size = text.size();
    qsizetype position = 0;
    while (remaining > 0 && position <= size) {
        const bool candidate =
            m_hasEmptyWord || (position < size && mayStartWord(text[position].unicode()));
        const int k = candidate ? wordAt(text, position) : -1;
        if (k < 0) {
            ++position;
            continue;
        }
        const Word& word = m_folded[k];
        if (!removed[word.group]) {
            removed[word.group] = true;
            remaining -= m_groupSizes[word.group];
        }
        position += word.folded.isEmpty() ? 1 : word.folded.size();
    }
}

MatchType WordMatcher::match(const QString& title, const QString& content) const {
    const qsizetype total = m_folded.size();
    qsizetype remaining = total;
    QList<bool> removed(m_groupSizes.size(), false);
    scan(title, removed, remaining);
    if (remaining == 0)
        return MatchType::titleOnly;
    const bool titleMatched = remaining < total;
    scan(content, removed, remaining);
    if (remaining > 0)
        return MatchType::miss;
    return titleMatched ? MatchType::titleAndContent : MatchType::contentOnly;
}

} // namespace lumidex
