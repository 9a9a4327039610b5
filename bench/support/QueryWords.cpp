#include "QueryWords.h"

namespace lumidex::bench {

double hitShare(const QList<MetaCard>& cards, const QString& word) {
    if (cards.isEmpty())
        return 0;
    qsizetype hits = 0;
    for (const MetaCard& card : cards) {
        if (card.title().contains(word, Qt::CaseInsensitive) ||
            card.content().contains(word, Qt::CaseInsensitive))
            ++hits;
    }
    return double(hits) / double(cards.size());
}

QString wordHittingShare(const QList<MetaCard>& cards, const QStringList& vocabulary,
                         double share) {
    if (vocabulary.isEmpty())
        return QString();
    // Hits fall with the rank, though not strictly (a short word is also
    // inside longer ones), so a bisection lands close enough in a few scans.
    qsizetype low = 0;
    qsizetype high = vocabulary.size();
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (hitShare(cards, vocabulary.at(middle)) >= share)
            low = middle;
        else
            high = middle;
    }
    return vocabulary.at(low);
}

} // namespace lumidex::bench
