#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

namespace lumidex {

// Rows of a tags or projects list: a name, its number of cards and whether
// it is pinned. A new list with the same ids in the same order only changes
// rows in place, so the view keeps its delegates and scroll position.
class NamedCountListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Item {
        QString id;
        QString name;
        int count = 0;
        bool pinned = false;
        // A project whose folders cannot be read.
        bool damaged = false;
        bool operator==(const Item&) const = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, NameRole, CountRole, PinnedRole, DamagedRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<Item> items);
    const QList<Item>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    Q_INVOKABLE QString nameAt(int row) const { return m_items.value(row).name; }
    Q_INVOKABLE QString idAt(int row) const { return m_items.value(row).id; }
    Q_INVOKABLE QStringList names() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Item> m_items;
};

} // namespace lumidex
