/*
 * Keeps the shared card snapshot and the theme counter in a function-local singleton that is never
 * deleted. It is handed to QML without engine ownership.
 */
#include "GlobalState.h"

#include "QmlSingleton.h"

namespace lumidex {

GlobalState& GlobalState::instance() {
    static GlobalState* state = new GlobalState;
    return *state;
}

GlobalState* GlobalState::create(QQmlEngine*, QJSEngine*) { return exposeToQml(&instance()); }

void GlobalState::setMetaCards(MetaCardList cards) {
    m_metaCards = std::move(cards);
    emit metaCardsChanged();
}

void GlobalState::notifyThemeModeChanged() {
    // The counter only ever grows; readers react to the change rather than to the value.
    ++m_themeMode;
    emit themeModeChanged();
}

}  // namespace lumidex
