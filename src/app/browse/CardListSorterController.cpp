#include "CardListSorterController.h"

#include "app/cards/CardContentHtml.h"
#include "app/home/HomeController.h"
#include "app/preferences/Preferences.h"
#include "app/shell/GlobalState.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

namespace {
const QString detailCardModeKey = QStringLiteral("detail_card_mode");
} // namespace

CardListSorterController::CardListSorterController(QObject* parent)
    : CardListSorterController(ServiceRegistry::instance().find<KeyValueStore>(),
                               HomeController::instance().contentHtml(), parent) {}

CardListSorterController::CardListSorterController(KeyValueStore& store,
                                                   const CardContentHtml& html, QObject* parent)
    : QObject(parent), m_store(store), m_model(html) {
    m_showCardDetail = m_store.readBool(detailCardModeKey).value_or(false);
    connect(&m_model, &MetaCardListModel::countChanged, this,
            &CardListSorterController::countChanged);
    // Formula images that arrive late rebuild these tiles too.
    connect(&html, &CardContentHtml::changed, &m_model, &MetaCardListModel::refreshAll);
}

CardListSorterController::~CardListSorterController() = default;

void CardListSorterController::setShowCardDetail(bool show) {
    if (show == m_showCardDetail)
        return;
    m_showCardDetail = show;
    m_store.write(detailCardModeKey, show);
    preferences::persistInBackground(m_store);
    emit showCardDetailChanged();
}

void CardListSorterController::setIncludeReferences(bool include) {
    if (include == m_includeReferences)
        return;
    m_includeReferences = include;
    emit includeReferencesChanged();
}

void CardListSorterController::setSortMode(SortMode mode) {
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    const bool wasAscending = m_ascending;
    m_ascending = false;
    emit sortModeChanged();
    if (wasAscending)
        emit ascendingChanged();
    resort();
    emit scrollToTopRequested();
}

void CardListSorterController::setAscending(bool ascending) {
    if (ascending == m_ascending)
        return;
    m_ascending = ascending;
    emit ascendingChanged();
    resort();
    emit scrollToTopRequested();
}

void CardListSorterController::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (m_active && m_stale) {
        m_stale = false;
        resort();
    }
}

void CardListSorterController::followSharedList() {
    connect(&GlobalState::instance(), &GlobalState::metaCardsChanged, this, [this] {
        // Every save changes the shared list; hidden lists of 100,000 cards
        // would otherwise re-sort on each one.
        if (!m_active) {
            m_stale = true;
            return;
        }
        resort();
    });
}

QStringList CardListSorterController::cardIds() const {
    QStringList ids;
    for (const MetaCard& card : m_model.cards().cards())
        ids.append(card.id());
    return ids;
}

QStringList CardListSorterController::cardTitles() const {
    QStringList titles;
    titles.reserve(metaCards().size());
    for (const MetaCard& card : metaCards())
        titles.append(card.title());
    return titles;
}

QList<MetaCard> CardListSorterController::sorted(QList<MetaCard> cards) const {
    return sortCards(std::move(cards), cardSortMode(), m_ascending);
}

void CardListSorterController::setMetaCards(QList<MetaCard> cards) {
    m_model.setCards(MetaCardList(std::move(cards)));
}

void CardListSorterController::resort() {
    setMetaCards(sorted(metaCards().cards()));
}

} // namespace lumidex
