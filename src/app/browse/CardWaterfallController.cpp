#include "CardWaterfallController.h"

#include "app/shell/GlobalState.h"
#include "core/browse/CardShuffle.h"

namespace lumidex {

namespace {

// The same cards as `ids`, in that order; nothing when the set differs.
std::optional<QList<MetaCard>> inOrderOf(const QStringList& ids, const MetaCardList& all) {
    if (ids.size() != all.size())
        return std::nullopt;
    QList<MetaCard> cards;
    cards.reserve(ids.size());
    for (const QString& id : ids) {
        const MetaCard* card = all.findById(id);
        if (!card)
            return std::nullopt;
        cards.append(*card);
    }
    return cards;
}

} // namespace

CardWaterfallController::CardWaterfallController(QObject* parent)
    : CardListSorterController(parent) {
    follow();
}

CardWaterfallController::CardWaterfallController(KeyValueStore& store, const CardContentHtml& html,
                                                 QObject* parent)
    : CardListSorterController(store, html, parent) {
    follow();
}

CardWaterfallController::~CardWaterfallController() = default;

void CardWaterfallController::follow() {
    refreshCards(false);
    // In random mode the same seed keeps the order through edits; the scroll
    // position stays.
    followSharedList();
}

void CardWaterfallController::refreshCards(bool reshuffle) {
    if (reshuffle) {
        ++m_shuffleSeed;
        emit shuffleSeedChanged();
    }
    const MetaCardList all = GlobalState::metaCards();
    if (m_shuffledSeed == m_shuffleSeed) {
        if (auto same = inOrderOf(m_shuffledIds, all)) {
            setMetaCards(std::move(*same));
            return;
        }
    }
    QList<MetaCard> shuffled = stableShuffle(all.cards(), std::uint32_t(m_shuffleSeed));
    m_shuffledIds.clear();
    m_shuffledIds.reserve(shuffled.size());
    for (const MetaCard& card : std::as_const(shuffled))
        m_shuffledIds.append(card.id());
    m_shuffledSeed = m_shuffleSeed;
    setMetaCards(std::move(shuffled));
}

void CardWaterfallController::reshuffle() {
    refreshCards(true);
    emit scrollToTopRequested();
}

void CardWaterfallController::resort() {
    if (cardSortMode() == CardSortMode::random)
        refreshCards(false);
    else
        setMetaCards(sorted(GlobalState::metaCards().cards()));
}

} // namespace lumidex
