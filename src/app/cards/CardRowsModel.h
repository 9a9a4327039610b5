#pragma once

#include "MetaCardListModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>

namespace lumidex {

// Groups a card list into rows of `columns` tiles for the multi-column home
// list, so the view still creates delegates only for the rows on screen.
// A change of the cards rebinds the visible rows; nothing is rebuilt.
class CardRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumidex::MetaCardListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
public:
    enum Role { TilesRole = Qt::UserRole + 1, FirstCardRole };

    explicit CardRowsModel(QObject* parent = nullptr);

    MetaCardListModel* source() const { return m_source; }
    void setSource(MetaCardListModel* source);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void columnsChanged();

private:
    int rowsFor(int cards) const { return (cards + m_columns - 1) / m_columns; }
    void sourceChangedFrom(int cardRow);

    QPointer<MetaCardListModel> m_source;
    int m_columns = 1;
    int m_rows = 0;
};

}  // namespace lumidex
