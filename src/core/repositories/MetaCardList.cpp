#include "MetaCardList.h"

namespace lumidex {

MetaCardList::MetaCardList(QList<MetaCard> cards) {
    auto data = std::make_shared<Data>();
    data->indexById.reserve(cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i)
        data->indexById.insert(cards[i].id(), i);
    data->cards = std::move(cards);
    m_data = std::move(data);
}

const QList<MetaCard>& MetaCardList::cards() const {
    static const QList<MetaCard> empty;
    return m_data ? m_data->cards : empty;
}

const MetaCard* MetaCardList::findById(const QString& id) const {
    if (!m_data)
        return nullptr;
    const auto it = m_data->indexById.constFind(id);
    return it == m_data->indexById.cend() ? nullptr : &m_data->cards[*it];
}

qsizetype MetaCardList::indexOf(const QString& id) const {
    if (!m_data)
        return -1;
    return m_data->indexById.value(id, -1);
}

}  // namespace lumidex
