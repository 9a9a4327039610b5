/*
 * Plans the removes, moves and inserts that turn one key list into another, simulating each step
 * on a copy. It gives up with nothing once the steps exceed maxSteps. applyListChanges replays a
 * plan on a key list, taking inserted keys from `after`. Each step's rows refer to the list as
 * left by the steps before it.
 */
#include "ListDiff.h"

#include <QSet>

namespace lumidex {

std::optional<std::vector<ListChange>> planListChanges(const QStringList& before,
                                                       const QStringList& after, int maxSteps) {
    std::vector<ListChange> steps;
    const QSet<QString> wanted(after.cbegin(), after.cend());
    QStringList current = before;

    // Walks back to front, so removing a block does not shift rows still to visit, and
    // neighbouring unwanted keys form one Remove. For [a,x,y,b] to [a,b], this is Remove row 1,
    // count 2.
    for (int i = int(current.size()) - 1; i >= 0;) {
        if (wanted.contains(current[i])) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(current[first - 1]))
            --first;
        steps.push_back({ListChange::Kind::Remove, first, i - first + 1, 0});
        // Checked after each step, so a plan of exactly maxSteps is returned.
        if (int(steps.size()) > maxSteps)
            return std::nullopt;
        current.remove(first, i - first + 1);
        i = first - 1;
    }

    QSet<QString> present(current.cbegin(), current.cend());
    for (int i = 0; i < after.size(); ++i) {
        // Every key left is wanted; the forward pass puts after[i] at row i, so the rows before i
        // already match.
        if (i < current.size() && current[i] == after[i])
            continue;
        if (present.contains(after[i])) {
            // Rows before i already match and row i differs, so the key is searched from i + 1.
            const int from = int(current.indexOf(after[i], i + 1));
            steps.push_back({ListChange::Kind::Move, from, 1, i});
            current.move(from, i);
        } else {
            int count = 1;
            // Neighbouring absent keys form one Insert. For [a,b] to [a,n,m,b], this is Insert row
            // 1, count 2.
            while (i + count < after.size() && !present.contains(after[i + count]))
                ++count;
            steps.push_back({ListChange::Kind::Insert, i, count, 0});
            for (int k = 0; k < count; ++k) {
                current.insert(i + k, after[i + k]);
                present.insert(after[i + k]);
            }
            // Skips the inserted rows; the loop's increment moves past the last.
            i += count - 1;
        }
        if (int(steps.size()) > maxSteps)
            return std::nullopt;
    }
    return steps;
}

void applyListChanges(QStringList& keys, const std::vector<ListChange>& changes,
                      const QStringList& after) {
    for (const ListChange& change : changes) {
        switch (change.kind) {
        case ListChange::Kind::Remove: keys.remove(change.row, change.count); break;
        case ListChange::Kind::Move: keys.move(change.row, change.to); break;
        case ListChange::Kind::Insert:
            for (int k = 0; k < change.count; ++k)
                keys.insert(change.row + k, after[change.row + k]);
            break;
        }
    }
}

}  // namespace lumidex
