#pragma once

#include "core/markup/AstNode.h"
#include "core/markup/FormulaTypesetter.h"
#include "core/markup/RenderedText.h"
#include "core/markup/TextSelection.h"

#include <optional>

namespace lumidex {

class SpanBuilder;

// The editing rendering. Bold and italic markers are hidden (displayed as
// nothing, standing for their asterisks) until the caret or either end of the
// selection touches the element; a formula shows typeset unless the whole
// selection lies inside it. The list marker's "*" shows as "•".
class EditableVisitor {
public:
    // Without a selection every element counts as away from it. Without a
    // typesetter formulas always show their source.
    EditableVisitor(std::optional<TextSelection> selection, FormulaTypesetter typeset = {});

    // Renders the root's children. Throws UnsupportedNodeError for a node kind
    // its container cannot hold.
    RenderedText render(const AstNode& root) const;

private:
    void visitTopLevel(SpanBuilder& out, const AstNode& node) const;
    void visitBold(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitItalic(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitLatex(SpanBuilder& out, const LatexNode& node, SpanStyle style) const;
    bool isAwayFromSelection(const AstNode& node) const;

    std::optional<TextSelection> m_selection;
    FormulaTypesetter m_typeset;
};

} // namespace lumidex
