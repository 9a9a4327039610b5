#pragma once

#include "core/model/MetaCard.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumidex::bench {

// Cards shaped like a real collection of notes rather than inflated filler.
// At 100,000 cards: about 80 MB of content with per-card sizes of
// 55 / 90 / 169 / 415 / 1,142 / 11,261 bytes at the 10/25/50/75/90/99th
// percentiles and one card of 626 KB; lines of about 65 bytes; titles of 10
// characters at the median and at most 68; 6.6 % of the cards in Chinese;
// 1.7 tags per card from 300 names; 0.31 parents and 1.36 [[references]] per
// card (47 % of the cards have some); bold, italic, list and formula markup
// in 11 %, 26 %, 1 % and 0.2 % of the cards.
//
// Sizes are spread over the count, so the percentiles hold for small
// collections too. A fresh generator with the same seed and count gives the
// same cards, ids and dates included.
class CorpusGenerator {
public:
    explicit CorpusGenerator(quint32 seed = 42);

    // `count` cards in creation order, oldest first, with their tags, parents,
    // children, references and backlinks (links carry id and title).
    QList<MetaCard> generate(qsizetype count);

    // The English words of the content, most frequent first (Zipf-distributed).
    const QStringList& vocabulary() const { return m_words; }

private:
    // Weighted choice by rank: weight 1 / (rank + 1).
    class ZipfIndex {
    public:
        explicit ZipfIndex(qsizetype size);
        qsizetype pick(QRandomGenerator& random) const;

    private:
        std::vector<double> m_cumulative;
    };

    QString title(bool chinese, int length);
    QString body(bool chinese, qsizetype bytes);
    QString markedWords();
    // Bold, italic, formula and list texts for one card, by their shares.
    QStringList markup();
    QString splice(const QString& text, const QStringList& inserts);
    std::vector<qsizetype> contentSizes(qsizetype count);
    QString newId();
    qsizetype below(qsizetype bound) { return qsizetype(m_random.bounded(qint64(bound))); }

    QRandomGenerator m_random;
    QStringList m_words;
    QStringList m_tagNames;
    QString m_hanzi;
    QStringList m_chineseWords;
    ZipfIndex m_wordRank;
    ZipfIndex m_tagRank;
};

// What a generated (or any) collection amounts to, for benchmark reports.
struct CorpusFigures {
    qsizetype cards = 0;
    qint64 contentBytes = 0; // UTF-8
    qint64 largestContentBytes = 0;
    qint64 medianContentBytes = 0;
    qsizetype chineseCards = 0;
    qsizetype distinctTags = 0;
    qsizetype repeatedTitles = 0; // cards whose title an earlier card has
    double tagsPerCard = 0;
    double parentsPerCard = 0;
    double referencesPerCard = 0;
};

CorpusFigures measureCorpus(const QList<MetaCard>& cards);

} // namespace lumidex::bench
