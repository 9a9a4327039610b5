/*
 * Toolbar markup actions. The constructor checks the selection and splits the text into the parts
 * before, inside and after it. Each execute() picks its markers and caret shift and calls wrap,
 * which rebuilds the text and collapses the selection to a caret through commit.
 */
#include "core/markup/EditActions.h"

#include <stdexcept>

namespace lumidex {

namespace {

// Throws when the selection is invalid or ends past the text.
const TextSelection& validated(const TextFieldValue& field) {
    const TextSelection& selection = field.selection;
    if (!selection.isValid() || selection.end() > field.text.size())
        throw std::invalid_argument("edit action needs a selection inside the text");
    return selection;
}

} // namespace

// m_selection is declared before the offset and text parts, so it is set before they read it.
BaseEditAction::BaseEditAction(TextFieldValue& field)
    : m_field(field), m_selection(validated(field)), m_baseOffset(m_selection.baseOffset),
      m_textBefore(field.text.left(m_selection.start())),
      m_textInside(field.text.mid(m_selection.start(), m_selection.end() - m_selection.start())),
      m_textAfter(field.text.mid(m_selection.end())) {}

void BaseEditAction::commit(int caretOffset, const QString& newText) {
    m_field.text = newText;
    m_field.selection = TextSelection::collapsed(caretOffset);
}

// For "ab" with "b" selected forwards (base 1), bold gives "a**b**" with the caret at 3; selected
// backwards (base 2), the caret is at 4, after "b".
void BaseEditAction::wrap(const QString& opening, const QString& closing, int caretShift) {
    commit(m_baseOffset + caretShift,
           m_textBefore + opening + m_textInside + closing + m_textAfter);
}

void InsertBoldAction::execute() {
    wrap(QStringLiteral("**"), QStringLiteral("**"), 2);
}

void InsertItalicAction::execute() {
    wrap(QStringLiteral("*"), QStringLiteral("*"), 1);
}

void InsertLatexAction::execute() {
    wrap(QStringLiteral("$$"), QStringLiteral("$$"), 2);
}

void InsertReferenceAction::execute() {
    wrap(QStringLiteral("[["), QStringLiteral("]]"), 2);
}

void InsertRightPairReferenceAction::execute() {
    wrap(QString(), QStringLiteral("]]"), 0);
}

void InsertListAction::execute() {
    // With no line feed, lastIndexOf gives -1 and the last line is the whole text before the
    // selection.
    const QString lastLine = m_textBefore.mid(m_textBefore.lastIndexOf(QLatin1Char('\n')) + 1);
    const bool blankLine = lastLine.trimmed().isEmpty();
    // Before "x" the opening is "\n* " (caret shift 3); before "line\n" the last line is blank, so
    // it is just "* ".
    const QString opening = (blankLine ? QString() : QStringLiteral("\n")) + QStringLiteral("* ");
    const QString closing = m_selection.isCollapsed() ? QString() : QStringLiteral("\n");
    wrap(opening, closing, int(opening.size()));
}

} // namespace lumidex
