#include "CardShuffle.h"

#include <algorithm>

namespace lumidex {

std::uint32_t boundedDraw(std::mt19937& generator, std::uint32_t bound) {
    // 2^32 mod bound: the draws below it are the surplus that would favour
    // the small results, so they are drawn again.
    const std::uint32_t surplus = (0u - bound) % bound;
    for (;;) {
        const auto value = static_cast<std::uint32_t>(generator());
        if (value >= surplus)
            return value % bound;
    }
}

QList<MetaCard> stableShuffle(QList<MetaCard> cards, std::uint32_t seed) {
    std::sort(cards.begin(), cards.end(),
              [](const MetaCard& a, const MetaCard& b) { return a.id() < b.id(); });
    std::mt19937 generator(seed);
    for (qsizetype i = cards.size() - 1; i > 0; --i) {
        const auto j = qsizetype(boundedDraw(generator, std::uint32_t(i + 1)));
        if (j != i)
            cards.swapItemsAt(i, j);
    }
    return cards;
}

} // namespace lumidex
