/*
 * Keeps a card snapshot and m_ids, the id of each row as the views see it. setCards diffs old and
 * new ids with planListChanges and replays the plan as row removals, moves and insertions, or
 * resets the model when there is no plan. emitChangedRows then reports cards changed in place.
 * While the plan runs, m_previous holds the old snapshot so rows not yet removed still find their
 * card through cardAt.
 */
#include "MetaCardListModel.h"

#include "CardContentHtml.h"
#include "CardTile.h"
#include "app/home/ListDiff.h"

namespace lumidex {

namespace {

QStringList idsOf(const MetaCardList& cards) {
    QStringList ids;
    ids.reserve(cards.size());
    for (const MetaCard& card : cards)
        ids.append(card.id());
    return ids;
}

}  // namespace

MetaCardListModel::MetaCardListModel(const CardContentHtml& html, QObject* parent)
    : QAbstractListModel(parent), m_html(html) {}

int MetaCardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant MetaCardListModel::data(const QModelIndex& index, int role) const {
    const MetaCard* card = index.isValid() ? cardAt(index.row()) : nullptr;
    if (!card)
        return {};
    switch (role) {
    case CardIdRole: return card->id();
    case TileRole: return cardTile(*card, m_html, m_fullHtml);
    default: return {};
    }
}

QHash<int, QByteArray> MetaCardListModel::roleNames() const {
    return {{CardIdRole, "cardId"}, {TileRole, "tile"}};
}

const MetaCard* MetaCardListModel::cardAt(int row) const {
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const QString& id = m_ids.at(row);
    // The new snapshot comes first; m_previous is only searched for ids it no longer has.
    if (const MetaCard* card = m_cards.findById(id))
        return card;
    // Mid-update, a row about to be removed still shows its old card.
    return m_previous.findById(id);
}

QVariantMap MetaCardListModel::tileAt(int row) const {
    const MetaCard* card = cardAt(row);
    return card ? cardTile(*card, m_html, m_fullHtml) : QVariantMap();
}

QString MetaCardListModel::idAt(int row) const {
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : QString();
}

int MetaCardListModel::rowOf(const QString& id) const { return int(m_ids.indexOf(id)); }

void MetaCardListModel::setCards(const MetaCardList& cards) {
    if (cards.isSameAs(m_cards))
        return;
    const MetaCardList before = m_cards;
    m_previous = before;
    m_cards = cards;
    const QStringList newIds = idsOf(cards);
    const auto plan = planListChanges(m_ids, newIds);
    // Without a plan every row is replaced at once, so no old card is needed and countChanged is
    // always emitted.
    if (!plan) {
        beginResetModel();
        m_ids = newIds;
        m_previous = {};
        endResetModel();
        emit countChanged();
        return;
    }

    // Rows change one step at a time; the view's rows and m_ids stay in step,
    // and data() finds each row's card by its id.
    for (const ListChange& change : *plan) {
        switch (change.kind) {
        case ListChange::Kind::Remove:
            beginRemoveRows({}, change.row, change.row + change.count - 1);
            m_ids.remove(change.row, change.count);
            endRemoveRows();
            break;
        case ListChange::Kind::Move:
            beginMoveRows({}, change.row, change.row, {}, change.to);
            m_ids.move(change.row, change.to);
            endMoveRows();
            break;
        case ListChange::Kind::Insert:
            beginInsertRows({}, change.row, change.row + change.count - 1);
            // Inserted ids are read from newIds at the rows they are inserted at.
            for (int k = 0; k < change.count; ++k)
                m_ids.insert(change.row + k, newIds[change.row + k]);
            endInsertRows();
            break;
        }
    }
    // From here every row resolves in m_cards.
    m_previous = {};
    emitChangedRows(before);
    if (before.size() != cards.size())
        emit countChanged();
}

void MetaCardListModel::emitChangedRows(const MetaCardList& before) {
    // The loop runs one past the last row so a run of changes reaching the end is closed. Example:
    // rows 2 and 3 changed, row 4 not, gives one dataChanged(2, 3). Cards new to the list never
    // count as changed.
    int first = -1;
    for (int row = 0; row <= m_cards.size(); ++row) {
        bool changed = false;
        if (row < m_cards.size()) {
            const MetaCard& card = *cardAt(row);
            const MetaCard* old = before.findById(card.id());
            changed = old && !(*old == card);
        }
        if (changed && first < 0)
            first = row;
        if (!changed && first >= 0) {
            emit dataChanged(index(first), index(row - 1));
            first = -1;
        }
    }
}

void MetaCardListModel::refreshAll() {
    // Only TileRole is reported; an empty list emits nothing.
    if (!m_cards.isEmpty())
        emit dataChanged(index(0), index(int(m_cards.size()) - 1), {TileRole});
}

}  // namespace lumidex
