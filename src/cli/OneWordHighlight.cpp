#include "OneWordHighlight.h"

#include "core/search/DatabaseWordSearch.h"
#include "core/search/Search.h"

#include <algorithm>

namespace lumidex::cli {

namespace {

char16_t asciiUpper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? char16_t(unit - (u'a' - u'A')) : unit;
}

// The first position of the ASCII word in `text` as the search's fold finds
// it: a non-ASCII unit never folds to ASCII, so a hit is a run of ASCII units
// equal but for the case of letters.
qsizetype indexOfAsciiWord(QStringView text, QStringView word) {
    const char16_t first = asciiUpper(word.front().unicode());
    const char16_t firstLower =
        first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
    const char16_t* data = text.utf16();
    const qsizetype last = text.size() - word.size();
    for (qsizetype p = 0; p <= last; ++p) {
        if (data[p] != first && data[p] != firstLower)
            continue;
        qsizetype i = 1;
        while (i < word.size() && asciiUpper(data[p + i]) == asciiUpper(word[i].unicode()))
            ++i;
        if (i == word.size())
            return p;
    }
    return -1;
}

} // namespace

HighlightedText oneWordHighlight(const QString& source, const QString& query) {
    if (isMultiQuery(query))
        return highlight(source, query);
    const QString word = query.trimmed();
    // The highlight looks for the word in the text with its line breaks made
    // blanks: a word holding neither finds the same hits in the source.
    if (!likeFindsExactly(word) || word.contains(QLatin1Char('\n')) ||
        word.contains(QLatin1Char(' ')))
        return highlight(source, query);
    const qsizetype hit = indexOfAsciiWord(source, word);
    if (hit < 0) {
        QString text = source;
        return {{{SegmentKind::plain, text.replace(QLatin1Char('\n'), QLatin1Char(' '))}}, true};
    }
    // The line starts at most 40 units before the first hit: the text before
    // that cannot show, and the highlight then finds the hit at once.
    return highlight(source.mid(std::max<qsizetype>(0, hit - 40)), query);
}

} // namespace lumidex::cli
