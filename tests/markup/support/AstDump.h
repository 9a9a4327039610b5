/*
 * Prints an AST as one line of text so that parser tests can compare trees as strings. appendDump
 * walks depth-first and brackets each node's children, and dumpChildren joins the root's children.
 */
#pragma once

#include "core/markup/AstNode.h"

#include <QString>

namespace lumidex::test {

// Compact form of a tree with offsets, for table-driven comparisons:
// Bold(0,7)[Italic(2,5)[Text(3,4,"a")]], Latex(0,7,"x",display).
inline void appendDump(QString& out, const AstNode& node) {
    // Indexed by int(node.kind()), so its order must follow AstKind's enumerators.
    // RegexReferenceParser::dump uses the same table so that the two outputs compare directly.
    static const char* const names[] = {"Ast", "Text", "List", "Bold", "Italic", "Ref", "Latex"};
    out += QLatin1String(names[int(node.kind())]);
    out += QStringLiteral("(%1,%2").arg(node.start()).arg(node.end());
    // Bold and Italic carry no text of their own; every other kind prints its text, even when it
    // is empty.
    if (node.kind() != AstKind::Bold && node.kind() != AstKind::Italic)
        out += QLatin1String(",\"") + node.text() + QLatin1Char('"');
    if (node.kind() == AstKind::Latex && static_cast<const LatexNode&>(node).isDisplay())
        out += QLatin1String(",display");
    out += QLatin1Char(')');
    if (!node.children().empty()) {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto& child : node.children()) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            appendDump(out, *child);
        }
        out += QLatin1Char(']');
    }
}

// The dump of the root's children (the root itself is always Ast(0,0,"")).
inline QString dumpChildren(const AstNode& root) {
    QString out;
    bool first = true;
    for (const auto& child : root.children()) {
        if (!first)
            out += QLatin1String(", ");
        first = false;
        appendDump(out, *child);
    }
    return out;
}

} // namespace lumidex::test
