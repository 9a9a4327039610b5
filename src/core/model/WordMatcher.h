#pragma once

#include "MatchType.h"
#include "WordScan.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumidex {

// Decides how a card's title and content match a list of search words.
//
// Behaves like one case-insensitive regular expression that alternates the
// words as literal text, in their given order, scanned for all non-overlapping
// matches (leftmost first; at one position the first word in order wins; an
// empty match advances by one). Case folding follows the regular expressions
// of ECMAScript without the unicode flag: every UTF-16 unit is compared by its
// simple upper-case form, and a non-ASCII unit never folds to an ASCII one.
//
// Build one matcher per word list and reuse it for every card: the search
// runs it over all cards on each keystroke.
class WordMatcher {
public:
    explicit WordMatcher(const QStringList& words);

    const QStringList& words() const { return m_words; }

    // Every word matched in the title: titleOnly (the content is not read).
    // Every word matched in title and content together: titleAndContent when
    // the title matched at least one, otherwise contentOnly. Else miss.
    MatchType match(const QString& title, const QString& content) const;

    // The case-folded form of one UTF-16 unit, as the matcher compares it.
    static char16_t fold(char16_t unit);

private:
    using Removed = WordScan<QString>::Removed;

    void scan(const QString& text, Removed& removed, qsizetype& remaining) const;
    int wordAt(const char16_t* at, qsizetype available) const;

    QStringList m_words;
    WordScan<QString> m_scan; // the folded words
    // Folded first units of the words: a quick filter before comparing.
    QBitArray m_firstUnits;
};

} // namespace lumidex
