#pragma once

#include "core/markup/AstNode.h"
#include "core/markup/FormulaTypesetter.h"
#include "core/markup/RenderedText.h"
#include "core/markup/TextSelection.h"

namespace lumidex {

class SpanBuilder;

struct RichTextOptions {
    // Typeset formulas with `typeset`; without a typesetter they show their source.
    bool renderLatex = false;
    // Markers of an element touched by either end of the selection are shown.
    TextSelection selection;
    // References can be tapped to open the referenced card.
    bool withJump = false;
    FormulaTypesetter typeset;
};

// The reading rendering. Markers are replaced unit for unit (U+200B for "*",
// "•" for the list marker's "*"), so every displayed offset equals its source
// offset, except after a typeset formula.
class RichTextVisitor {
public:
    explicit RichTextVisitor(RichTextOptions options);

    // Renders the root's children. Throws UnsupportedNodeError for a node kind
    // its container cannot hold.
    RenderedText render(const AstNode& root) const;

private:
    void visitTopLevel(SpanBuilder& out, const AstNode& node) const;
    void visitBold(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitItalic(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitReference(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitListDot(SpanBuilder& out, const AstNode& node, SpanStyle style) const;
    void visitLatex(SpanBuilder& out, const LatexNode& node, SpanStyle style) const;
    bool isAwayFromSelection(const AstNode& node) const;

    RichTextOptions m_options;
};

} // namespace lumidex
