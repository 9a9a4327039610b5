#pragma once

#include "MasonryPlacement.h"
#include "MetaCardListModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>

namespace lumidex {

// A staggered grid over a card list: each tile takes its own height, and only
// the tiles near the viewport exist. Heights start as estimates from the
// card and become exact once a tile has been built and measured. The model's
// rows are the tiles that exist, in no particular order; a tile reads its
// place with yOf and columnOf.
class MasonryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumidex::MetaCardListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(qreal columnWidth READ columnWidth WRITE setColumnWidth NOTIFY columnWidthChanged)
    // Content lines a tile shows, for the estimates.
    Q_PROPERTY(int displayLines MEMBER m_displayLines NOTIFY displayLinesChanged)
    // When set, every tile is estimated this high (tiles of one height).
    Q_PROPERTY(qreal estimatedHeight MEMBER m_estimatedHeight NOTIFY displayLinesChanged)
    Q_PROPERTY(qreal viewportTop READ viewportTop WRITE setViewportTop NOTIFY viewportChanged)
    Q_PROPERTY(
        qreal viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // Grows with every placement; tiles read their place again (yOf, columnOf).
    Q_PROPERTY(int revision READ revision NOTIFY placed)
public:
    enum Role { CardIdRole = Qt::UserRole + 1, TileRole };

    explicit MasonryModel(QObject* parent = nullptr);

    MetaCardListModel* source() const { return m_source; }
    void setSource(MetaCardListModel* source);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    qreal columnWidth() const { return m_columnWidth; }
    void setColumnWidth(qreal width);
    qreal viewportTop() const { return m_viewportTop; }
    void setViewportTop(qreal top);
    qreal viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(qreal height);
    qreal contentHeight() const { return m_placement.contentHeight(); }

    // A built tile reports its height at its width; the tiles after it move
    // to fit. A height measured at another width than the columns' is ignored.
    Q_INVOKABLE void setMeasuredHeight(const QString& cardId, qreal height, qreal width);
    // The y of a card's tile, or -1; its column.
    Q_INVOKABLE qreal yOf(const QString& cardId) const;
    Q_INVOKABLE int columnOf(const QString& cardId) const;
    int revision() const { return m_revision; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void columnsChanged();
    void columnWidthChanged();
    void displayLinesChanged();
    void viewportChanged();
    void contentHeightChanged();
    void placed();
    // Tiles above the viewport changed height: the view moves by `delta` to
    // keep what the user looks at in place.
    void anchorShifted(qreal delta);
    // The columns changed width: built tiles report their heights again.
    void remeasureRequested();

private:
    struct Shown {
        QString id;
        int item = 0;
    };

    double estimate(const QString& id) const;
    void scheduleRebuild();
    void rebuild();
    // `keepAnchor`: keep the tile the user looks at where it is on screen.
    void relayout(bool keepAnchor);
    void updateShown();

    QPointer<MetaCardListModel> m_source;
    int m_columns = 2;
    qreal m_columnWidth = 300;
    int m_displayLines = 3;
    qreal m_estimatedHeight = 0;
    qreal m_viewportTop = 0;
    qreal m_viewportHeight = 800;

    QStringList m_ids;            // source order
    QHash<QString, int> m_itemOf; // id -> position in m_ids
    QList<double> m_heights;      // per item
    struct Measured {
        double height = 0;
        double width = 0;
    };
    QHash<QString, Measured> m_measured;
    MasonryPlacement m_placement;
    QList<Shown> m_shown;
    bool m_rebuildScheduled = false;
    bool m_relayoutScheduled = false;
    int m_revision = 0;
};

} // namespace lumidex
