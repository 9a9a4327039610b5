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
    for (const QString& word : words) {
        QString folded(word.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < word.size(); ++i)
            folded[i] = QChar(folds[word[i].unicode()]);
        m_scan.add(folded);
        if (!folded.isEmpty())
            m_firstUnits.setBit(folded.front().unicode());
    }
}

int WordMatcher::wordAt(const char16_t* at, qsizetype available) const {
    const auto& folds = foldTable();
    const QList<QString>& words = m_scan.words();
    for (qsizetype k = 0; k < words.size(); ++k) {
        const QString& word = words[k];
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
    m_scan.scan(
        reinterpret_cast<const char16_t*>(text.constData()), text.size(),
        [&](char16_t unit) { return firstUnits.testBit(folds[unit]); },
        [this](const char16_t* at, qsizetype available) { return wordAt(at, available); },
        removed, remaining);
}

MatchType WordMatcher::match(const QString& title, const QString& content) const {
    return m_scan.match(
        [&](Removed& removed, qsizetype& remaining) { scan(title, removed, remaining); },
        [&](Removed& removed, qsizetype& remaining) { scan(content, removed, remaining); });
}

} // namespace lumidex
