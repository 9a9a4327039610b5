/*
 * Holds the rows of a name-and-count list and serves them to QML through roles. setItems is the
 * only way the rows change. It decides between updating single rows in place and resetting the
 * whole model; the other methods only read the stored list.
 */
#include "NamedCountListModel.h"

#include <algorithm>

namespace lumidex {

void NamedCountListModel::setItems(QList<Item> items) {
    // Rows count as the same when the ids match in the same order. For example, old ids [a, b] and
    // new ids [a, b], with only b's count going from 3 to 4, take the in-place path and emit
    // dataChanged for row 1 alone.
    const bool sameRows = items.size() == m_items.size() &&
                          std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                                     [](const Item& a, const Item& b) { return a.id == b.id; });
    if (sameRows) {
        for (qsizetype row = 0; row < items.size(); ++row) {
            if (items[row] == m_items[row])
                continue;
            m_items[row] = items[row];
            emit dataChanged(index(int(row)), index(int(row)));
        }
        return;
    }
    // Any other difference, such as a reorder, an added or removed row, or a changed id, resets
    // the model. countChanged follows every reset, even when the size stays the same.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    emit countChanged();
}

QStringList NamedCountListModel::names() const {
    QStringList names;
    for (const Item& item : m_items)
        names.append(item.name);
    return names;
}

int NamedCountListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NamedCountListModel::data(const QModelIndex& index, int role) const {
    // A row past the end, which QML can ask for while a reset is in progress, yields an empty
    // variant rather than reading out of bounds.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item& item = m_items[index.row()];
    switch (role) {
    case IdRole:
        return item.id;
    case NameRole:
        return item.name;
    case CountRole:
        return item.count;
    case PinnedRole:
        return item.pinned;
    case DamagedRole:
        return item.damaged;
    default:
        return {};
    }
}

QHash<int, QByteArray> NamedCountListModel::roleNames() const {
    return {{IdRole, "itemId"},
            {NameRole, "name"},
            {CountRole, "cardCount"},
            {PinnedRole, "pinned"},
            {DamagedRole, "damaged"}};
}

} // namespace lumidex
