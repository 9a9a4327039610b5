#include "CardsOfTagController.h"

#include "app/shell/GlobalState.h"

namespace lumidex {

CardsOfTagController::CardsOfTagController(QObject* parent) : CardListSorterController(parent) {
    followSharedList();
}

CardsOfTagController::CardsOfTagController(KeyValueStore& store, const CardContentHtml& html,
                                           QObject* parent)
    : CardListSorterController(store, html, parent) {
    followSharedList();
}

CardsOfTagController::~CardsOfTagController() = default;

void CardsOfTagController::setTagName(const QString& name) {
    if (name == m_tagName)
        return;
    m_tagName = name;
    emit tagNameChanged();
    resort();
}

QList<MetaCard> CardsOfTagController::cardsWithTag(const MetaCardList& cards,
                                                   const QString& tagName) {
    // The shared list carries every card's tag names, so no database read is needed.
    QList<MetaCard> tagged;
    if (tagName.isEmpty())
        return tagged;
    for (const MetaCard& card : cards.cards()) {
        if (card.tags().contains(tagName))
            tagged.append(card);
    }
    return tagged;
}

void CardsOfTagController::resort() {
    setMetaCards(sorted(cardsWithTag(GlobalState::metaCards(), m_tagName)));
}

} // namespace lumidex
