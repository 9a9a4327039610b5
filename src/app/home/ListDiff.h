#pragma once

#include <QStringList>

#include <optional>
#include <vector>

namespace lumidex {

// One step of turning a list of row keys into another, in the terms of
// QAbstractItemModel's begin/end calls.
struct ListChange {
    enum class Kind { Remove, Insert, Move };
    Kind kind;
    int row = 0;   // first row removed or inserted, or the row moved
    int count = 0; // rows removed or inserted (1 for a move)
    int to = 0;    // for a move: the row it ends up at

    friend bool operator==(const ListChange&, const ListChange&) = default;
};

// The steps that, applied in order, turn `before` into `after` (keys are
// unique within each list): removals bottom-up, then a top-down pass of moves
// and insertions. nullopt when more than `maxSteps` steps would be needed,
// which tells the caller that a reset is cheaper.
std::optional<std::vector<ListChange>> planListChanges(const QStringList& before,
                                                       const QStringList& after,
                                                       int maxSteps = 64);

// Applies the steps to `keys` (what a view does with its rows); for tests.
void applyListChanges(QStringList& keys, const std::vector<ListChange>& changes,
                      const QStringList& after);

}  // namespace lumidex
