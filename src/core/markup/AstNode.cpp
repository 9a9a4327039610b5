/*
 * Implements the content syntax tree. Each node kind reports its class name, and each parent owns
 * its children through unique_ptr. toString builds a nested text form by letting appendTextForm
 * recurse through the children.
 */
#include "core/markup/AstNode.h"

namespace lumidex {

AstNode::AstNode(int start, int end, QString text)
    : m_start(start), m_end(end), m_text(std::move(text)) {}

AstNode::~AstNode() = default;

QString AstNode::kindName() const {
    return QStringLiteral("AstNode");
}
QString TextNode::kindName() const {
    return QStringLiteral("TextNode");
}
QString ListDotNode::kindName() const {
    return QStringLiteral("ListDotNode");
}
QString BoldNode::kindName() const {
    return QStringLiteral("BoldNode");
}
QString ItalicNode::kindName() const {
    return QStringLiteral("ItalicNode");
}
QString ReferenceNode::kindName() const {
    return QStringLiteral("ReferenceNode");
}
QString LatexNode::kindName() const {
    return QStringLiteral("LatexNode");
}

// The returned pointer stays valid while the parent lives; moving a unique_ptr inside the vector
// does not move the node.
AstNode* AstNode::addChild(std::unique_ptr<AstNode> child) {
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

QString AstNode::toString() const {
    QString out;
    appendTextForm(out);
    return out;
}

// For example, a BoldNode holding one TextNode "hi" gives BoldNode{text: "", children:
// [TextNode{text: "hi"}]}.
void AstNode::appendTextForm(QString& out) const {
    out += kindName();
    out += QLatin1String("{text: \"");
    out += m_text;
    out += QLatin1Char('"');
    if (!m_children.empty()) {
        out += QLatin1String(", children: [");
        // `first` keeps the ", " separator out before the first child.
        bool first = true;
        for (const auto& child : m_children) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            child->appendTextForm(out);
        }
        out += QLatin1Char(']');
    }
    out += QLatin1Char('}');
}

} // namespace lumidex
