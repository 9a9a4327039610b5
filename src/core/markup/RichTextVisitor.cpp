/*
 * Walks a parsed syntax tree and feeds a SpanBuilder one span per text run or marker, passing the
 * style of the enclosing elements down by value. Each visit method accepts only the child kinds
 * its element may hold and throws UnsupportedNodeError for the rest. Bold and italic markers are
 * shown as typed when either end of the selection touches the element, and otherwise as zero-width
 * spaces of the same length. References keep their brackets, and formulas are typeset through the
 * options' callback when that is enabled.
 */
#include "core/markup/RichTextVisitor.h"

#include "core/markup/SpanBuilder.h"
#include "core/markup/UnsupportedNodeError.h"

namespace lumidex {

namespace {

// Markers read as zero-width spaces, one for each asterisk.
const QString oneHiddenStar(QChar(0x200B));
const QString twoHiddenStars(2, QChar(0x200B));

} // namespace

RichTextVisitor::RichTextVisitor(RichTextOptions options) : m_options(std::move(options)) {}

RenderedText RichTextVisitor::render(const AstNode& root) const {
    SpanBuilder out;
    for (const auto& child : root.children())
        visitTopLevel(out, *child);
    return out.take();
}

void RichTextVisitor::visitTopLevel(SpanBuilder& out, const AstNode& node) const {
    // Top-level nodes start from the base style, with no markup applied.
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
        visitReference(out, node, style);
        return;
    case AstKind::ListDot:
        visitListDot(out, node, style);
        return;
    case AstKind::Latex:
        visitLatex(out, static_cast<const LatexNode&>(node), style);
        return;
    // A Plain node is not expected among the root's children, so it ends at the throw like any
    // unlisted kind.
    case AstKind::Plain:
        break;
    }
    throw UnsupportedNodeError("ast", node);
}

// An offset equal to the node's start or end counts as touching. For a bold at 4..12, a caret at
// 12 shows "**" and a caret at 13 hides it. A node with no children is never away, so its markers
// stay visible.
bool RichTextVisitor::isAwayFromSelection(const AstNode& node) const {
    const auto outside = [&node](int offset) {
        return offset < node.start() || offset > node.end();
    };
    return !node.children().empty() && outside(m_options.selection.start()) &&
           outside(m_options.selection.end());
}

void RichTextVisitor::visitBold(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    const SpanStyle bold = boldStyle(style);
    const bool away = isAwayFromSelection(node);
    const QString marker = QStringLiteral("**");
    // Hidden markers have as many displayed units as source units, which keeps displayed offsets
    // equal to source offsets.
    if (away)
        out.add(twoHiddenStars, marker, bold);
    else
        out.addPlain(marker, bold);
    // A bold may hold only text, italics and references; a list item or formula inside it throws.
    for (const auto& child : node.children()) {
        switch (child->kind()) {
        case AstKind::Text:
            out.addPlain(child->text(), bold);
            break;
        case AstKind::Italic:
            visitItalic(out, *child, bold);
            break;
        case AstKind::Reference:
            visitReference(out, *child, bold);
            break;
        default:
            throw UnsupportedNodeError("bold", *child);
        }
    }
    if (away)
        out.add(twoHiddenStars, marker, bold);
    else
        out.addPlain(marker, bold);
}

void RichTextVisitor::visitItalic(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    const SpanStyle italic = italicStyle(style);
    const bool away = isAwayFromSelection(node);
    const QString marker = QStringLiteral("*");
    if (away)
        out.add(oneHiddenStar, marker, italic);
    else
        out.addPlain(marker, italic);
    for (const auto& child : node.children()) {
        switch (child->kind()) {
        case AstKind::Text:
            out.addPlain(child->text(), italic);
            break;
        case AstKind::Bold:
            // The italic style is passed on, so a bold nested in an italic carries both flags.
            visitBold(out, *child, italic);
            break;
        case AstKind::Reference:
            visitReference(out, *child, italic);
            break;
        default:
            throw UnsupportedNodeError("italic", *child);
        }
    }
    if (away)
        out.add(oneHiddenStar, marker, italic);
    else
        out.addPlain(marker, italic);
}

void RichTextVisitor::visitReference(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    // The displayed text re-adds the brackets, so the span maps unit for unit to its source.
    RenderSpan* span = out.addPlain(QLatin1String("[[") + node.text() + QLatin1String("]]"),
                                    referenceStyle(style));
    // The span text always has at least the four bracket units, so addPlain returns a span here
    // and never null.
    if (m_options.withJump)
        span->referenceTarget = node.text();
}

void RichTextVisitor::visitListDot(SpanBuilder& out, const AstNode& node, SpanStyle style) const {
    const SpanStyle marker = listMarkerStyle(style);
    // The three actual texts cover the node's length. The node's text ends two units before the
    // node's end, and the marker and the space take one unit each.
    out.addPlain(node.text(), marker);
    out.add(QStringLiteral("\u2022"), QStringLiteral("*"), marker);
    out.addPlain(QStringLiteral(" "), marker);
}

void RichTextVisitor::visitLatex(SpanBuilder& out, const LatexNode& node, SpanStyle style) const {
    const QString source = withDollars(node.text());
    // Without rendering enabled or without a typesetter, the formula stays as its plain source,
    // dollars included.
    if (!m_options.renderLatex || !m_options.typeset) {
        out.addPlain(source, style);
        return;
    }
    std::optional<QString> typeset = m_options.typeset(node.text(), node.isDisplay());
    if (!typeset) {
        // A formula that does not typeset shows its source without the dollars;
        // copying still yields the dollars.
        out.add(node.text(), source, style);
        return;
    }
    // The formula shows as one object character while its actual text keeps the full source with
    // dollars. That makes the span atomic for both offset mapping and copying. The displayed text
    // is never empty, so add returns a span.
    RenderSpan* span = out.add(QString(QChar::ObjectReplacementCharacter), source, style);
    span->formula = TypesetFormula{node.text(), node.isDisplay(), std::move(*typeset)};
}

} // namespace lumidex
