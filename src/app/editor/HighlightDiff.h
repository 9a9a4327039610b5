#pragma once

#include "HighlightRuns.h"

#include <QString>

#include <utility>
#include <vector>

namespace lumidex {

// One replacement turning a text into another: `removed` units at `position`
// gave way to `added` units.
struct TextEdit {
    int position = 0;
    int removed = 0;
    int added = 0;

    bool isEmpty() const { return removed == 0 && added == 0; }
    // Where an offset of the old text lies in the new one. Offsets inside the
    // replaced part go to its end, as a caret typing there does.
    int map(int offset) const;
};

// The smallest single replacement between two texts.
TextEdit textEditBetween(QStringView before, QStringView after);

// Source ranges (in the new text) whose runs differ once `before` is carried
// through `edit`; unchanged runs that only moved are left out.
std::vector<std::pair<int, int>> changedRanges(const HighlightRuns& before, const TextEdit& edit,
                                               const HighlightRuns& after);

} // namespace lumidex
