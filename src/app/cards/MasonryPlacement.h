#pragma once

#include <QList>

namespace lumidex {

// Places items of known heights in columns, each in turn into the shortest
// column (the leftmost of equals), as a staggered grid does. Every item keeps
// its own height; a column's items lie in increasing order of y.
class MasonryPlacement {
public:
    struct Slot {
        int column = 0;
        double y = 0;
        double height = 0;
    };

    void place(const QList<double>& heights, int columns);

    const Slot& slot(int item) const { return m_slots.at(item); }
    int size() const { return int(m_slots.size()); }
    int columns() const { return int(m_byColumn.size()); }
    // The height of the tallest column.
    double contentHeight() const { return m_contentHeight; }
    // Items that overlap [top, bottom), in increasing item order.
    QList<int> itemsBetween(double top, double bottom) const;

private:
    QList<Slot> m_slots;
    QList<QList<int>> m_byColumn;
    double m_contentHeight = 0;
};

} // namespace lumidex
