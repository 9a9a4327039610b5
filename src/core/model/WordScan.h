#pragma once

#include "MatchType.h"

#include <QList>
#include <QVarLengthArray>

namespace lumidex {

// The scan both word matchers run, over UTF-16 text folded as it is read and
// over folded UTF-8 bytes: the words alternated as literal text, scanned for
// all non-overlapping matches, leftmost first, the first word in order winning
// at a position, an empty word advancing by one. Words equal after folding
// form one group, removed together once any of them is found.
template <class Folded> class WordScan {
public:
    using Removed = QVarLengthArray<bool, 16>;

    // Words are added in their given order.
    void add(const Folded& folded) {
        int group = -1;
        for (qsizetype k = 0; k < m_words.size(); ++k) {
            if (m_words[k] == folded) {
                group = m_groups[k];
                break;
            }
        }
        if (group < 0) {
            group = int(m_groupSizes.size());
            m_groupSizes.append(0);
        }
        ++m_groupSizes[group];
        m_words.append(folded);
        m_groups.append(group);
        if (folded.isEmpty())
            m_hasEmptyWord = true;
    }

    const QList<Folded>& words() const { return m_words; }

    // `scanTitle` and `scanContent` run scan() over the title and the
    // content. Every word in the title: titleOnly (the content is not read).
    // Every word in title and content together: titleAndContent when the title
    // held at least one, otherwise contentOnly. Else miss.
    template <class ScanTitle, class ScanContent>
    MatchType match(ScanTitle scanTitle, ScanContent scanContent) const {
        const qsizetype total = m_words.size();
        qsizetype remaining = total;
        Removed removed(m_groupSizes.size(), false);
        scanTitle(removed, remaining);
        if (remaining == 0)
            return MatchType::titleOnly;
        const bool titleMatched = remaining < total;
        scanContent(removed, remaining);
        if (remaining > 0)
            return MatchType::miss;
        return titleMatched ? MatchType::titleAndContent : MatchType::contentOnly;
    }

    // Removes the groups of the words found in `data`; stops once nothing
    // remains. `mayStartWord(unit)` is a quick filter (false: no word starts
    // with that unit); `wordAt(at, available)` is the index of the first word
    // in order found at `at`, or -1.
    template <class Unit, class MayStartWord, class WordAt>
    void scan(const Unit* data, qsizetype size, MayStartWord mayStartWord, WordAt wordAt,
              Removed& removed, qsizetype& remaining) const {
        qsizetype left = remaining;
        qsizetype position = 0;
        while (left > 0 && position <= size) {
            if (!m_hasEmptyWord) {
                while (position < size && !mayStartWord(data[position]))
                    ++position;
                if (position == size)
                    break;
            }
            const int k = wordAt(data + position, size - position);
            if (k < 0) {
                ++position;
                continue;
            }
            const int group = m_groups[k];
            if (!removed[group]) {
                removed[group] = true;
                left -= m_groupSizes[group];
            }
            position += m_words[k].isEmpty() ? 1 : m_words[k].size();
        }
        remaining = left;
    }

private:
    QList<Folded> m_words;
    QList<int> m_groups;
    QList<qsizetype> m_groupSizes;
    bool m_hasEmptyWord = false;
};

} // namespace lumidex
