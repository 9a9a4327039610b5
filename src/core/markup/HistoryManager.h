#pragma once

#include "core/markup/TextSelection.h"
#include "core/model/MetaCard.h"

#include <QList>

namespace lumidex {

// One earlier state of the edited card: its own clone of the card and the
// content field's selection at the time.
struct HistoryEntry {
    MetaCard card;
    TextSelection selection;
};

// The editor's undo and redo history. Unbounded: it lives as long as the
// editor and is dropped with it. Every push is one step; nothing is merged.
class HistoryManager {
public:
    // While stopped, push() does nothing; the editor stops the history while it
    // applies an undo or redo so that setting the field's text is not recorded.
    void start() { m_stopped = false; }
    void stop() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

    void clear();
    bool undoAble() const { return !m_undoStack.isEmpty(); }
    bool redoAble() const { return !m_redoStack.isEmpty(); }

    // Records a state unless stopped or the newest entry has the same title and
    // content. Empties the redo list.
    void push(const MetaCard& card, TextSelection selection);

    // Takes the newest undo entry after recording the current state for redo.
    // Check undoAble() first; throws std::logic_error when there is nothing.
    HistoryEntry undo(const MetaCard& current, TextSelection selection);
    // Takes the newest redo entry after recording the current state for undo.
    // Check redoAble() first; throws std::logic_error when there is nothing.
    HistoryEntry redo(const MetaCard& current, TextSelection selection);

    const QList<HistoryEntry>& undoStack() const { return m_undoStack; }
    const QList<HistoryEntry>& redoStack() const { return m_redoStack; }

private:
    bool m_stopped = false;
    QList<HistoryEntry> m_undoStack;
    QList<HistoryEntry> m_redoStack;
};

} // namespace lumidex
