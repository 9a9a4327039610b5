#include "QueryWords.h"

#include <cmath>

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
    // inside longer ones), so a bisection comes near in a few scans; the
    // nearest word it probed wins, as a ratio.
    QString best = vocabulary.first();
    double bestDistance = std::abs(std::log(qMax(hitShare(cards, best), 1e-9) / share));
    qsizetype low = 0;
    qsizetype high = vocabulary.size();
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        const double found = hitShare(cards, vocabulary.at(middle));
        if (found > 0 && std::abs(std::log(found / share)) < bestDistance) {
            best = vocabulary.at(middle);
            bestDistance = std::abs(std::log(found / share));
        }
        if (found >= share)
            low = middle;
        else
            high = middle;
    }
    return best;
}

} // namespace lumidex::bench
