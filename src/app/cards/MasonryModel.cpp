/*
 * Lays a card list out as a staggered grid and exposes, as this model's rows, only the tiles near
 * the viewport. Row changes in the source schedule a rebuild for the next event-loop turn. A
 * rebuild collects ids and heights: a stored measurement if it was taken at the current column
 * width, otherwise an estimate. relayout then places them with MasonryPlacement, bumps the
 * revision and refreshes the shown rows. Built tiles report heights through setMeasuredHeight,
 * which schedules one relayout that keeps the tile in view steady, while viewport changes only
 * recompute which tiles are shown.
 */
#include "MasonryModel.h"

#include <QTimer>

#include <cmath>

namespace lumidex {

namespace {
// Tiles built beyond each edge of the viewport, in viewport heights.
constexpr double cacheScreens = 0.5;
} // namespace

MasonryModel::MasonryModel(QObject* parent) : QAbstractListModel(parent) {}

void MasonryModel::setSource(MetaCardListModel* source) {
    if (source == m_source)
        return;
    // Dropping every connection from the old source keeps a replaced list from still scheduling
    // rebuilds here.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(source, signal, this, &MasonryModel::scheduleRebuild);
        connect(source, &QAbstractItemModel::rowsMoved, this, &MasonryModel::scheduleRebuild);
        connect(source, &QAbstractItemModel::modelReset, this, &MasonryModel::scheduleRebuild);
        // Only shown tiles get dataChanged, matched through rowOf by id because their stored item
        // positions may be stale until the next rebuild.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // A changed card's tile rebinds and reports its height
                    // if that changed; tiles not built are measured when built.
                    for (int i = 0; i < m_shown.size(); ++i) {
                        const int row = m_source->rowOf(m_shown[i].id);
                        if (row >= from.row() && row <= to.row())
                            emit dataChanged(index(i), index(i), {TileRole});
                    }
                    scheduleRebuild();
                });
    }
    emit sourceChanged();
    // Rebuilt at once, not scheduled, so the new list is placed before setSource returns.
    rebuild();
}

void MasonryModel::setColumns(int columns) {
    // At least one column; stored measurements stay valid because they depend only on width, so
    // only the placement is redone, without an anchor.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    emit columnsChanged();
    relayout(false);
}

void MasonryModel::setColumnWidth(qreal width) {
    if (qFuzzyCompare(width, m_columnWidth))
        return;
    m_columnWidth = width;
    emit columnWidthChanged();
    // rebuild keeps a stored height only if it was measured within half a pixel of the new width,
    // so the others fall back to estimates until their tiles report again.
    rebuild();
    emit remeasureRequested();
}

void MasonryModel::setViewportTop(qreal top) {
    // qFuzzyCompare cannot compare against 0, so both sides are shifted by 1 to let a top of 0
    // compare.
    if (qFuzzyCompare(top + 1, m_viewportTop + 1))
        return;
    m_viewportTop = top;
    emit viewportChanged();
    updateShown();
}

void MasonryModel::setViewportHeight(qreal height) {
    if (qFuzzyCompare(height, m_viewportHeight))
        return;
    m_viewportHeight = height;
    emit viewportChanged();
    updateShown();
}

// Example at width 300: about 35 characters per line; a 50-character title takes 2 lines, giving
// 28 + 48 + 52 = 128; 500 characters of content with 3 display lines add 4 + 60; a non-empty from
// adds 30, for 222. An empty title still counts one line.
double MasonryModel::estimate(const QString& id) const {
    if (m_estimatedHeight > 0)
        return m_estimatedHeight;
    const MetaCard* card = m_source ? m_source->cards().findById(id) : nullptr;
    if (!card)
        return 120;
    const double charsPerLine = std::max(8.0, m_columnWidth / 8.5);
    const double titleLines = std::min(2.0, std::ceil(card->title().size() / charsPerLine));
    double height = 28 + 24 * std::max(1.0, titleLines) + 52;
    if (card->hasContent())
        height += 4 + 20 * std::min<double>(m_displayLines,
                                            std::ceil(card->contentLength() / charsPerLine));
    if (!card->from().isEmpty())
        height += 30;
    if (!card->toWithoutFrom().isEmpty())
        height += 30;
    return height;
}

void MasonryModel::setMeasuredHeight(const QString& cardId, qreal height, qreal width) {
    const auto item = m_itemOf.constFind(cardId);
    // Reports for ids not in the list, non-positive heights, or widths half a pixel or more off
    // the column width are dropped.
    if (item == m_itemOf.cend() || height <= 0 || std::abs(width - m_columnWidth) >= 0.5)
        return;
    // Stored by id even when the height is unchanged, so it outlives rebuilds while the width
    // holds.
    m_measured.insert(cardId, {height, width});
    if (qFuzzyCompare(m_heights[*item], height))
        return;
    m_heights[*item] = height;
    // Tiles report while the view builds them, often many in one go: place
    // once afterwards, never from inside the model's own row changes.
    if (m_relayoutScheduled)
        return;
    // The flag coalesces a burst of reports into one anchored relayout.
    m_relayoutScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_relayoutScheduled = false;
        relayout(true);
    });
}

qreal MasonryModel::yOf(const QString& cardId) const {
    const auto item = m_itemOf.constFind(cardId);
    // -1 when the id is unknown or not in the current placement; columnOf gives column 0 then.
    return item == m_itemOf.cend() || *item >= m_placement.size() ? -1 : m_placement.slot(*item).y;
}

int MasonryModel::columnOf(const QString& cardId) const {
    const auto item = m_itemOf.constFind(cardId);
    return item == m_itemOf.cend() || *item >= m_placement.size() ? 0
                                                                  : m_placement.slot(*item).column;
}

void MasonryModel::scheduleRebuild() {
    if (m_rebuildScheduled)
        return;
    // Like the relayout flag, this makes many row signals in one turn cost one rebuild.
    m_rebuildScheduled = true;
    // A snapshot arrives as many row changes: place once after the last.
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        rebuild();
    });
}

void MasonryModel::rebuild() {
    m_ids.clear();
    m_itemOf.clear();
    m_heights.clear();
    const int count = m_source ? m_source->count() : 0;
    m_ids.reserve(count);
    m_itemOf.reserve(count);
    m_heights.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QString id = m_source->idAt(row);
        // If an id repeats, m_itemOf keeps its last row while m_ids holds both.
        m_itemOf.insert(id, row);
        m_ids.append(id);
        const auto measured = m_measured.constFind(id);
        const bool fits =
            measured != m_measured.cend() && std::abs(measured->width - m_columnWidth) < 0.5;
        m_heights.append(fits ? measured->height : estimate(id));
    }
    relayout(false);
}

void MasonryModel::relayout(bool keepAnchor) {
    // What the user looks at: the first shown tile that starts in view. Only
    // a tile measured anew moves it; a new list or column count starts over.
    QString anchor;
    double anchorY = 0;
    // The anchor is the shown tile with the smallest y at or below the viewport top; at top 0 none
    // is kept, so growing tiles push the grid down from the top.
    if (keepAnchor && m_viewportTop > 0) {
        for (const Shown& shown : m_shown) {
            const double y = m_placement.slot(shown.item).y;
            if (y >= m_viewportTop && (anchor.isEmpty() || y < anchorY)) {
                anchor = shown.id;
                anchorY = y;
            }
        }
    }
    const double before = m_placement.contentHeight();
    m_placement.place(m_heights, m_columns);
    ++m_revision;
    emit placed();
    if (!qFuzzyCompare(before + 1, m_placement.contentHeight() + 1))
        emit contentHeightChanged();
    if (!anchor.isEmpty()) {
        // Example: anchor at y 1000 with top 950; tiles above grow by 40, the anchor lands at
        // 1040, so top becomes 990 and the view is told by anchorShifted(40) rather than
        // viewportChanged.
        const double delta = yOf(anchor) - anchorY;
        if (std::abs(delta) >= 0.5) {
            m_viewportTop += delta;
            emit anchorShifted(delta);
        }
    }
    updateShown();
}

void MasonryModel::updateShown() {
    // With a viewport of 800 the tiles in [top - 400, top + 1200) are kept.
    const double margin = m_viewportHeight * cacheScreens;
    const QList<int> items =
        m_placement.itemsBetween(m_viewportTop - margin, m_viewportTop + m_viewportHeight + margin);
    QHash<QString, int> wanted;
    wanted.reserve(items.size());
    for (int item : items)
        wanted.insert(m_ids[item], item);

    // Backwards, so removing row i leaves the rows still to visit in place; survivors take their
    // current item and leave `wanted`, so only newcomers remain.
    for (int i = int(m_shown.size()) - 1; i >= 0; --i) {
        const auto it = wanted.find(m_shown[i].id);
        if (it == wanted.end()) {
            beginRemoveRows({}, i, i);
            m_shown.remove(i);
            endRemoveRows();
            continue;
        }
        m_shown[i].item = *it;
        wanted.erase(it);
    }
    if (wanted.isEmpty())
        return;
    QList<int> added;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        added.append(it.value());
    // Newcomers go in one insertion at the end, in item order, so rows as a whole follow no order.
    std::sort(added.begin(), added.end());
    const int first = int(m_shown.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (int item : added)
        m_shown.append({m_ids[item], item});
    endInsertRows();
}

int MasonryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MasonryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Shown& shown = m_shown[index.row()];
    switch (role) {
    case CardIdRole:
        return shown.id;
    case TileRole: {
        if (!m_source)
            return QVariantMap();
        // Between a change of the list and the next placement rows may have moved.
        const int row =
            m_source->idAt(shown.item) == shown.id ? shown.item : m_source->rowOf(shown.id);
        return m_source->tileAt(row);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MasonryModel::roleNames() const {
    return {{CardIdRole, "cardId"}, {TileRole, "tile"}};
}

} // namespace lumidex
