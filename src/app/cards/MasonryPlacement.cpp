/*
 * Computes a greedy staggered placement and answers which items overlap a vertical range. place
 * fills a slot per item and one list of items per column; itemsBetween searches those lists, which
 * place fills in increasing y.
 */
#include "MasonryPlacement.h"

#include <algorithm>

namespace lumidex {

void MasonryPlacement::place(const QList<double>& heights, int columns) {
    columns = std::max(1, columns);
    m_slots.resize(heights.size());
    m_byColumn = QList<QList<int>>(columns);
    for (QList<int>& column : m_byColumn)
        column.reserve(heights.size() / columns + 1);
    QList<double> bottoms(columns, 0.0);
    for (int item = 0; item < heights.size(); ++item) {
        // min_element takes the first minimum, so ties go leftmost. Example, 2 columns, heights
        // 100, 50, 30: item 0 to column 0, item 1 to column 1, item 2 to column 1 at y 50.
        const int column = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        m_slots[item] = {column, bottoms[column], heights[item]};
        bottoms[column] += heights[item];
        m_byColumn[column].append(item);
    }
    // Columns are at least one, so bottoms is never empty; with no items contentHeight is 0.
    m_contentHeight = *std::max_element(bottoms.begin(), bottoms.end());
}

QList<int> MasonryPlacement::itemsBetween(double top, double bottom) const {
    QList<int> items;
    for (const QList<int>& column : m_byColumn) {
        // The first item of the column that ends below `top`.
        auto it = std::partition_point(column.begin(), column.end(), [&](int item) {
            const Slot& s = m_slots[item];
            return s.y + s.height <= top;
        });
        for (; it != column.end() && m_slots[*it].y < bottom; ++it)
            items.append(*it);
    }
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace lumidex
