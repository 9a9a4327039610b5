/*
 * Presents a card list model as rows of m_columns tiles. rowsFor rounds up, so 7 cards in 3
 * columns give 3 rows, the last holding one tile. Every change in the source becomes an insertion
 * or removal of trailing rows, plus dataChanged from the first affected row, so views keep their
 * delegates. Only a new source or a new column count resets the model.
 */
#include "CardRowsModel.h"

#include "MetaCardListModel.h"

namespace lumidex {

CardRowsModel::CardRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void CardRowsModel::setSource(MetaCardListModel* source) {
    if (source == m_source)
        return;
    beginResetModel();
    // Cuts every connection from the previous source, so its signals stop reaching this model
    // before the new ones are made.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_rows = source ? rowsFor(source->count()) : 0;
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int) { sourceChangedFrom(first); });
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int) { sourceChangedFrom(first); });
        connect(source, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                    sourceChangedFrom(qMin(from, to));
                });
        connect(source, &QAbstractItemModel::modelReset, this, [this] { sourceChangedFrom(0); });
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // Card rows map to grid rows by integer division, clamped to the last row.
                    // With 3 columns, cards 4 to 7 change rows 1 to 2.
                    if (m_rows > 0)
                        emit dataChanged(index(qMin(from.row() / m_columns, m_rows - 1)),
                                         index(qMin(to.row() / m_columns, m_rows - 1)));
                });
    }
    endResetModel();
    emit sourceChanged();
}

void CardRowsModel::setColumns(int columns) {
    // A column count below 1 is raised to 1, which keeps the divisions in rowsFor and data from
    // dividing by zero.
    columns = qMax(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    m_rows = m_source ? rowsFor(m_source->count()) : 0;
    endResetModel();
    emit columnsChanged();
}

void CardRowsModel::sourceChangedFrom(int cardRow) {
    // Worked example with 3 columns: going from 6 cards to 7 by inserting at card 4 raises the
    // rows from 2 to 3. Row 2 is inserted, then dataChanged covers rows 1 to 2.
    const int rows = m_source ? rowsFor(m_source->count()) : 0;
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Every tile from the changed card on shifts by one place.
    const int first = cardRow / m_columns;
    // When the change starts past the last remaining row, for example after trailing cards were
    // removed with their rows, there is nothing left to refresh.
    if (first < m_rows)
        emit dataChanged(index(first), index(m_rows - 1));
}

int CardRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant CardRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_source || index.row() >= m_rows)
        return {};
    const int first = index.row() * m_columns;
    if (role == FirstCardRole)
        return first;
    if (role != TilesRole)
        return {};
    QVariantList tiles;
    // The bound by the source count leaves the last row short when the card count is not a
    // multiple of the columns.
    for (int row = first; row < qMin(first + m_columns, m_source->count()); ++row)
        tiles.append(m_source->tileAt(row));
    return tiles;
}

QHash<int, QByteArray> CardRowsModel::roleNames() const {
    return {{TilesRole, "tiles"}, {FirstCardRole, "firstCard"}};
}

}  // namespace lumidex
