/*
 * Formats each block the document asks for from runs that are already computed and owned
 * elsewhere. For each block it first calls `prepare`, then records the block number and bumps a
 * counter. It then walks only the runs that overlap the block and applies HighlightFormats'
 * formats, clipped to the block. takeFormatted hands the recorded block numbers to the caller and
 * starts a new set.
 */
#include "HighlightBlocks.h"

#include <algorithm>
#include <utility>

namespace lumidex {

HighlightBlocks::HighlightBlocks(const HighlightRuns& runs, HighlightFormats& formats,
                                 std::function<void()> prepare, QObject* parent)
    : QSyntaxHighlighter(parent), m_runs(runs), m_formats(formats),
      m_prepare(std::move(prepare)) {}

// Returns the collected set and leaves an empty one behind.
QSet<int> HighlightBlocks::takeFormatted() { return std::exchange(m_formatted, {}); }

void HighlightBlocks::highlightBlock(const QString& text) {
    // Must run before m_runs is read, since it may replace the runs the reference points at.
    m_prepare();
    const QTextBlock block = currentBlock();
    m_formatted.insert(block.blockNumber());
    ++m_formattedCount;
    const int blockStart = block.position();
    const int blockEnd = blockStart + int(text.size());
    // Runs are sorted, so firstRunAfter skips those ending at or before the block. The loop stops
    // at the first run starting at or past the block's end.
    for (auto run = firstRunAfter(m_runs, blockStart); run != m_runs.cend() && run->start < blockEnd;
         ++run) {
        // Clips runs that cross block boundaries: a run [8, 20) in a 5-character block at 10 gives
        // from 0 and to 5.
        const int from = std::max(run->start, blockStart) - blockStart;
        const int to = std::min(run->end, blockEnd) - blockStart;
        switch (run->kind) {
        case HighlightRun::Kind::Styled:
            setFormat(from, to - from, m_formats.styled(run->style));
            break;
        case HighlightRun::Kind::Formula:
        case HighlightRun::Kind::Hidden:
            for (int i = from; i < to; ++i) {
                // Only the formula's own first source character gets the head format. A formula
                // continuing from an earlier block is fully hidden in this one.
                if (run->kind == HighlightRun::Kind::Formula && i + blockStart == run->start) {
                    setFormat(i, 1, m_formats.formulaHead(text[i], run->formula));
                    continue;
                }
                // Neighbours sharing a character share one range.
                int same = i + 1;
                while (same < to && text[same] == text[i])
                    ++same;
                setFormat(i, same - i, m_formats.hidden(text[i]));
                // Jumps to the last character of the group; the loop's increment moves past it.
                i = same - 1;
            }
            break;
        }
    }
}

} // namespace lumidex
