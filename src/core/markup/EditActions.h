#pragma once

#include "core/markup/TextSelection.h"

#include <QString>

namespace lumidex {

// The state of the card content field the toolbar edits.
struct TextFieldValue {
    QString text;
    TextSelection selection;
};

// A toolbar action inserting markup at the field's selection. Created over the
// field for one use: construct, execute(), discard. The selection is captured
// at construction and must be valid (the toolbar only works while the field has
// focus); an invalid one throws std::invalid_argument.
class BaseEditAction {
public:
    explicit BaseEditAction(TextFieldValue& field);
    virtual ~BaseEditAction() = default;

    virtual void execute() = 0;

protected:
    // Replaces the field's text and leaves a caret at `caretOffset`.
    void commit(int caretOffset, const QString& newText);
    // before + opening + inside + closing + after, caret at the base offset + `caretShift`.
    void wrap(const QString& opening, const QString& closing, int caretShift);

    TextFieldValue& m_field;
    TextSelection m_selection;
    int m_baseOffset;
    QString m_textBefore;
    QString m_textInside;
    QString m_textAfter;
};

// A caret ends between the markers; a selection made forwards ends with the
// caret before the wrapped text, one made backwards after it.
class InsertBoldAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

class InsertItalicAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

class InsertLatexAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

class InsertReferenceAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

// Closes a reference the user opened by typing "[[": adds "]]" after the
// selection, the caret stays where it was.
class InsertRightPairReferenceAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

// Starts a list item on its own line: in place on a blank line, after a line
// feed otherwise; a wrapped selection also ends the item with a line feed.
// The caret ends right after the inserted "* ".
class InsertListAction final : public BaseEditAction {
public:
    using BaseEditAction::BaseEditAction;
    void execute() override;
};

} // namespace lumidex
