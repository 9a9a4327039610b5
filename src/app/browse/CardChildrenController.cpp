#include "CardChildrenController.h"

#include "app/preferences/Preferences.h"
#include "app/shell/GlobalState.h"
#include "core/storage/LocalConfigService.h"

namespace lumidex {

CardChildrenController::CardChildrenController(QObject* parent) : CardListSorterController(parent) {
    follow();
}

CardChildrenController::CardChildrenController(KeyValueStore& store, const CardContentHtml& html,
                                               QObject* parent)
    : CardListSorterController(store, html, parent) {
    follow();
}

CardChildrenController::~CardChildrenController() = default;

void CardChildrenController::setArguments(const QVariant& arguments) {
    if (arguments.canConvert<MetaCard>())
        setCard(arguments.value<MetaCard>());
}

void CardChildrenController::setCard(const MetaCard& card) {
    m_card = card;
    m_hasCard = true;
    emit cardChanged();
    resort();
}

void CardChildrenController::follow() {
    setIncludeReferences(LocalConfigService(store()).readListChildrenWithReferences());
    connect(this, &CardListSorterController::includeReferencesChanged, this, [this] {
        LocalConfigService(store()).writeListChildrenWithReferences(includeReferences());
        preferences::persistInBackground(store());
        resort();
    });
    followSharedList();
}

QList<MetaCard> CardChildrenController::loadMetaCardsOfChildren() const {
    if (!m_hasCard)
        return {};
    return m_card.descendantsWithSelf(GlobalState::metaCards().cards(), includeReferences());
}

void CardChildrenController::resort() {
    // The descendant order is the starting point of every sort, so equal keys
    // keep it.
    setMetaCards(sorted(loadMetaCardsOfChildren()));
}

} // namespace lumidex
