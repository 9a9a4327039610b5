/*
 * Keeps the editor's undo and redo stacks of cloned card states with their selections. push()
 * records a state and empties the redo stack. Undo and redo share takeAfterRecording, which puts
 * the current state on the opposite stack before taking the newest entry from its own, so undo
 * followed by redo returns to the same state.
 */
#include "core/markup/HistoryManager.h"

#include "core/util/Logger.h"

#include <stdexcept>

namespace lumidex {

namespace {

HistoryEntry takeAfterRecording(QList<HistoryEntry>& from, QList<HistoryEntry>& to,
                                const MetaCard& current, TextSelection selection,
                                const char* emptyMessage) {
    // Checked before recording, so a failed call leaves both stacks unchanged.
    if (from.isEmpty())
        throw std::logic_error(emptyMessage);
    to.append({current.clone(), selection});
    return from.takeLast();
}

} // namespace

void HistoryManager::clear() {
    m_undoStack.clear();
    m_redoStack.clear();
}

void HistoryManager::push(const MetaCard& card, TextSelection selection) {
    if (m_stopped)
        return;
    if (!m_undoStack.isEmpty()) {
        const MetaCard& newest = m_undoStack.back().card;
        // Only the newest entry is compared, on title and content only; a change elsewhere in the
        // card alone is not recorded.
        if (newest.title() == card.title() && newest.content() == card.content())
            return;
    }
    logger().debug(QStringLiteral("Push history"));
    // A new step makes the redone branch unreachable, so redo is emptied only when a state is
    // actually pushed.
    m_redoStack.clear();
    m_undoStack.append({card.clone(), selection});
}

HistoryEntry HistoryManager::undo(const MetaCard& current, TextSelection selection) {
    return takeAfterRecording(m_undoStack, m_redoStack, current, selection, "nothing to undo");
}

HistoryEntry HistoryManager::redo(const MetaCard& current, TextSelection selection) {
    return takeAfterRecording(m_redoStack, m_undoStack, current, selection, "nothing to redo");
}

} // namespace lumidex
