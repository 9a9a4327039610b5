#include "WordMatcher.h"

#include <QChar>

#include <array>
#include <memory>

namespace lumidex {

namespace {

char16_t computeFold(char16_t unit) {
    if (unit < 128)
        return (unit >= u'a' && unit <= u'z') ? char16_t(unit - (u'a' - u'A')) : unit;
    const char32_t upper = QChar::toUpper(char32_t(unit));
    // A fold must stay one UTF-16 unit and must not turn a non-ASCII unit into
    // ASCII (so "ſ" does not match "s").
    if (upper < 128 || upper > 0xFFFF)
        return unit;
    return char16_t(upper);
}

// Folding every unit of every card's text is the hot path of the search, so
// all 65536 folds are looked up once per process.
const std::array<char16_t, 0x10000>& foldTable() {
    static const std::unique_ptr<const std::array<char16_t, 0x10000>> table = [] {
        auto folds = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t unit = 0; unit < 0x10000; ++unit)
            (*folds)[unit] = computeFold(char16_t(unit));
        return folds;
    }();
    return *table;
}

} // namespace

char16_t WordMatcher::fold(char16_t unit) {
    return foldTable()[unit];
}

WordMatcher::WordMatcher(const QStringList& words) : m_words(words), m_firstUnits(0x10000) {
    const auto& folds = foldTable();
    m_folded.reserve(words.size());
    for (const QString& word : words) {
        QString folded(word.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < word.size(); ++i)
            folded[i] = QChar(folds[word[i].unicode()]);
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
        if (folded.isEmpty())
            m_hasEmptyWord = true;
        else
            m_firstUnits.setBit(folded.front().unicode());
    }
}

int WordMatcher::wordAt(const char16_t* at, qsizetype available) const {
    const auto& folds = foldTable();
    for (qsizetype k = 0; k < m_folded.size(); ++k) {
        const QString& word = m_folded[k].folded;
        if (word.size() > available)
            continue;
        const char16_t* expected = reinterpret_cast<const char16_t*>(word.constData());
        qsizetype i = 0;
        while (i < word.size() && folds[at[i]] == expected[i])
            ++i;
        if (i == word.size())
            return int(k);
    }
    return -1;
}

void WordMatcher::scan(const QString& text, Removed& removed, qsizetype& remaining) const {
    const auto& folds = foldTable();
    const QBitArray& firstUnits = m_firstUnits;
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype left = remaining;
    qsizetype position = 0;
    while (left > 0 && position <= size) {
        if (!m_hasEmptyWord) {
            while (position < size && !firstUnits.testBit(folds[data[position]]))
                ++position;
            if (position == size)
                break;
        }
        const int k = wordAt(data + position, size - position);
        if (k < 0) {
            ++position;
            continue;
        }
        const Word& word = m_folded[k];
        if (!removed[word.group]) {
            removed[word.group] = true;
            left -= m_groupSizes[word.group];
        }
        position += word.folded.isEmpty() ? 1 : word.folded.size();
    }
    remaining = left;
}

MatchType WordMatcher::match(const QString& title, const QString& content) const {
    const qsizetype total = m_folded.size();
    qsizetype remaining = total;
    Removed removed(m_groupSizes.size(), false);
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
