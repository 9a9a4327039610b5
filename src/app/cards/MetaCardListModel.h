#pragma once

#include "core/repositories/MetaCardList.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QQmlEngine>

namespace lumidex {

class CardContentHtml;

// A list of cards for QML views, fed with whole snapshots of the shared list.
// Each new snapshot is applied as removals, moves and insertions of the rows
// that differ plus dataChanged for cards that changed in place, so views keep
// their delegates and scroll position; tiles are built only for the rows a
// view asks for.
class MetaCardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { CardIdRole = Qt::UserRole + 1, TileRole };

    explicit MetaCardListModel(const CardContentHtml& html, QObject* parent = nullptr);

    // Tiles carry the whole content's rendering (selectable tiles show it all).
    void setFullHtml(bool full) { m_fullHtml = full; }

    void setCards(const MetaCardList& cards);
    const MetaCardList& cards() const { return m_cards; }
    // Follows the rows while a snapshot is being applied.
    int count() const { return int(m_ids.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap tileAt(int row) const;
    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE int rowOf(const QString& id) const;

    // Every tile is rebuilt by the views that show it (style or formulas changed).
    void refreshAll();

signals:
    void countChanged();

private:
    void emitChangedRows(const MetaCardList& before);
    const MetaCard* cardAt(int row) const;

    const CardContentHtml& m_html;
    bool m_fullHtml = false;
    MetaCardList m_cards;
    MetaCardList m_previous; // only while a snapshot is being applied
    QStringList m_ids;
};

}  // namespace lumidex
