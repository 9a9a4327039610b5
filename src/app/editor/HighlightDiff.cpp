/*
 * Works out which source ranges need formatting again after an edit. textEditBetween reduces two
 * texts to one replacement by their common prefix and suffix. TextEdit::map carries an old offset
 * into the new text. changedRanges moves the old runs through the edit, then merges them with the
 * new runs by start. It reports runs cut by the edit, runs on only one side, and runs that differ
 * at the same start.
 */
#include "HighlightDiff.h"

#include <algorithm>

namespace lumidex {

int TextEdit::map(int offset) const {
    // With position 5, removed 2 and added 4: offset 3 stays 3, offset 6 goes to 9, and offset 10
    // goes to 12.
    if (offset < position)
        return offset;
    if (offset <= position + removed)
        return position + added;
    return offset + added - removed;
}

TextEdit textEditBetween(QStringView before, QStringView after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is capped so it never reuses prefix characters. For "abab" to "ab", the prefix is
    // 2 and the suffix 0, giving position 2, removed 2, added 0.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {int(prefix), int(before.size() - prefix - suffix), int(after.size() - prefix - suffix)};
}

std::vector<std::pair<int, int>> changedRanges(const HighlightRuns& before, const TextEdit& edit,
                                               const HighlightRuns& after) {
    std::vector<std::pair<int, int>> ranges;
    const int editEnd = edit.position + edit.removed;
    HighlightRuns moved;
    moved.reserve(before.size());
    for (HighlightRun run : before) {
        // The overlap test is strict on both sides. A run ending at the edit or starting at its
        // end is not cut, and an insertion cuts only runs strictly containing its position.
        if (run.end > edit.position && run.start < editEnd) {
            // Cut by the edit: whatever it covered is formatted anew.
            ranges.emplace_back(edit.map(run.start), edit.map(run.end));
            continue;
        }
        // Runs before the edit keep their offsets. Later runs shift by the same amount, so `moved`
        // stays sorted for the merge.
        if (run.start >= editEnd && !edit.isEmpty()) {
            run.start = edit.map(run.start);
            run.end = edit.map(run.end);
        }
        moved.push_back(std::move(run));
    }
    auto old = moved.cbegin();
    auto now = after.cbegin();
    // Merges two start-sorted lists; a run present on only one side is reported as is.
    while (old != moved.cend() || now != after.cend()) {
        if (now == after.cend() || (old != moved.cend() && old->start < now->start)) {
            ranges.emplace_back(old->start, old->end);
            ++old;
        } else if (old == moved.cend() || now->start < old->start) {
            ranges.emplace_back(now->start, now->end);
            ++now;
        } else {
            // Same start but different run: both the old and the new extent are formatted anew.
            if (!(*old == *now)) {
                ranges.emplace_back(old->start, old->end);
                ranges.emplace_back(now->start, now->end);
            }
            ++old;
            ++now;
        }
    }
    return ranges;
}

} // namespace lumidex
