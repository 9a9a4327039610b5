#pragma once

#include "HighlightFormats.h"
#include "HighlightRuns.h"

#include <QSet>
#include <QSyntaxHighlighter>

#include <functional>

namespace lumidex {

// Applies precomputed runs to the blocks the document asks for. `prepare`
// runs first, so that a block formatted right after an edit sees the runs of
// the edited text.
class HighlightBlocks : public QSyntaxHighlighter {
    Q_OBJECT
public:
    HighlightBlocks(const HighlightRuns& runs, HighlightFormats& formats,
                    std::function<void()> prepare, QObject* parent = nullptr);

    // Numbers of the blocks formatted since the last call.
    QSet<int> takeFormatted();
    // Blocks formatted so far, repeats included.
    int formattedCount() const { return m_formattedCount; }

protected:
    void highlightBlock(const QString& text) override;

private:
    const HighlightRuns& m_runs;
    HighlightFormats& m_formats;
    std::function<void()> m_prepare;
    QSet<int> m_formatted;
    int m_formattedCount = 0;
};

} // namespace lumidex
