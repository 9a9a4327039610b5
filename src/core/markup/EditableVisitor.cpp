/*
 * Turns a content tree into styled spans for the editable field. SpanBuilder::add takes the text
 * shown and the source it stands for, so the field keeps editing the real markup; addPlain shows
 * the source itself. Top-level nodes are dispatched by kind. Bold and italic may nest each other
 * and references, and each level derives its style from the enclosing one. Whether markers and
 * formulas show as source depends on the selection captured at construction.
 */
#include "core/markup/EditableVisitor.h"

#include "core/markup/SpanBuilder.h"
#include "core/markup/UnsupportedNodeError.h"

namespace lumidex {

namespace {

// The title is wrapped back in "[[" and "]]", styled as a reference on top of the enclosing style.
void addReference(SpanBuilder& out, const AstNode& node, SpanStyle style) {
    out.addPlain(QLatin1String("[[") + node.text() + QLatin1String("]]"), referenceStyle(style));
}

// Hidden markers still stand for their asterisks, so the field edits the real text.
void addMarker(SpanBuilder& out, const QString& marker, bool hidden, SpanStyle style) {
    out.add(hidden ? QString() : marker, marker, style);
}

} // namespace

EditableVisitor::EditableVisitor(std::optional<TextSelection> selection, FormulaTypesetter typeset)
    : m_selection(selection), m_typeset(std::move(typeset)) {}

// The root itself adds nothing; only its children are rendered.
RenderedText EditableVisitor::render(const AstNode& root) const {
    SpanBuilder out;
    for (const auto& child : root.children())
        visitTopLevel(out, *child);
    return out.take();
}

void EditableVisitor::visitTopLevel(SpanBuilder& out, const AstNode& node) const {
    // Top-level nodes start from the default style.
    const SpanStyle style;
    switch (node.kind()) {
    case AstKind::Text:
        out.addPlain(node.text(), style);
        return;
    case AstKind::Bold:
        visitBold(out, node, style);
        return;
    case AstKind::Italic:
        visitItalic(out, node, style);
        return;
    case AstKind::Reference:
        addReference(out, node, style);
        return;
    // A marker with text "\n  " shows "\n  • " while standing for "\n  * ".
    case AstKind::ListDot:
        out.add(node.text() + QStringLiteral("\u2022 "), node.text() + QStringLiteral("* "),
                listMarkerStyle(style));
        return;
    case AstKind::Latex:
        visitLatex(out, static_cast<const LatexNode&>(node), style);
        return;
    // A bare root node at top level falls through to the throw.
    case AstKind::Plain:
        break;
    }
    throw UnsupportedNodeError("ast", node);
}

// A childless node is never away, so its markers always show.
bool EditableVisitor::isAwayFromSelection(const AstNode& node) const {
    if (node.children().empty())
        return false;
    if (!m_selection)
        return true;
    // The node's end counts as inside. For a bold node at [4, 10), a caret at 4 or 10 shows the
    // markers, one at 3 or 11 hides them.
    const auto outside = [&node](int offset) {
        return offset < node.start() || offset > node.end();
    };
    // Both selection ends must be outside, so a selection from 0 to 20 around the node hides its
    // markers.
    return outside(m_selection->start()) && outside(m_selection->end());
}

void EditableVisitor::visitBold(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    const SpanStyle bold = boldStyle(style);
    const bool hidden = isAwayFromSelection(node);
    const QString marker = QStringLiteral("**");
    // Both markers share one hidden state, so the element shows both or neither.
    addMarker(out, marker, hidden, bold);
    for (const auto& child : node.children()) {
        switch (child->kind()) {
        case AstKind::Text:
            out.addPlain(child->text(), bold);
            break;
        case AstKind::Italic:
            visitItalic(out, *child, bold);
            break;
        case AstKind::Reference:
            addReference(out, *child, bold);
            break;
        // A list marker, a formula or a bold node directly inside bold is rejected.
        default:
            throw UnsupportedNodeError("bold", *child);
        }
    }
    addMarker(out, marker, hidden, bold);
}

void EditableVisitor::visitItalic(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    const SpanStyle italic = italicStyle(style);
    const bool hidden = isAwayFromSelection(node);
    const QString marker = QStringLiteral("*");
    addMarker(out, marker, hidden, italic);
    for (const auto& child : node.children()) {
        switch (child->kind()) {
        case AstKind::Text:
            out.addPlain(child->text(), italic);
            break;
        case AstKind::Bold:
            visitBold(out, *child, italic);
            break;
        case AstKind::Reference:
            addReference(out, *child, italic);
            break;
        // Likewise a list marker, a formula or an italic node directly inside italic.
        default:
            throw UnsupportedNodeError("italic", *child);
        }
    }
    addMarker(out, marker, hidden, italic);
}

void EditableVisitor::visitLatex(SpanBuilder& out, const LatexNode& node, SpanStyle style) const {
    const QString source = withDollars(node.text());
    // Unlike the markers, a formula turns into editable source only while the
    // whole selection lies inside it.
    const bool selectionOutside =
        !m_selection || m_selection->start() < node.start() || m_selection->end() > node.end();
    // An empty formula, a selection inside, or a missing typesetter all show the source.
    if (!node.text().isEmpty() && selectionOutside && m_typeset) {
        if (std::optional<QString> typeset = m_typeset(node.text(), node.isDisplay())) {
            // One object replacement character is shown for the whole formula, while the span
            // still stands for its full source.
            RenderSpan* span = out.add(QString(QChar::ObjectReplacementCharacter), source, style);
            span->formula = TypesetFormula{node.text(), node.isDisplay(), std::move(*typeset)};
            return;
        }
    }
    // A formula the typesetter rejects (nullopt) also ends here, as plain source.
    out.addPlain(source, style);
}

} // namespace lumidex
