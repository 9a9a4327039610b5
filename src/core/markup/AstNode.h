#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace lumidex {

// Node kinds of a parsed card content. `Plain` is the bare AstNode used as the root.
enum class AstKind { Plain, Text, ListDot, Bold, Italic, Reference, Latex };

// A node of the syntax tree of a card's content. Offsets are UTF-16 code units
// (QString indexes); a node covers [start, end) of the source.
class AstNode {
public:
    using Children = std::vector<std::unique_ptr<AstNode>>;

    AstNode() = default;
    AstNode(int start, int end, QString text = {});
    virtual ~AstNode();

    AstNode(const AstNode&) = delete;
    AstNode& operator=(const AstNode&) = delete;

    virtual AstKind kind() const { return AstKind::Plain; }
    // The class name, as shown in the text form ("TextNode", "BoldNode", ...).
    virtual QString kindName() const;

    int start() const { return m_start; }
    int end() const { return m_end; }
    const QString& text() const { return m_text; }
    const Children& children() const { return m_children; }

    // Appends a child and returns it, for building trees by hand.
    AstNode* addChild(std::unique_ptr<AstNode> child);
    template <typename Node, typename... Args> Node* add(Args&&... args) {
        auto node = std::make_unique<Node>(std::forward<Args>(args)...);
        Node* raw = node.get();
        m_children.push_back(std::move(node));
        return raw;
    }

    // `Kind{text: "...", children: [...]}`; the children part only when there are any.
    QString toString() const;

private:
    void appendTextForm(QString& out) const;

    int m_start = 0;
    int m_end = 0;
    QString m_text;
    Children m_children;
};

class TextNode final : public AstNode {
public:
    TextNode(QString text, int start, int end) : AstNode(start, end, std::move(text)) {}
    AstKind kind() const override { return AstKind::Text; }
    QString kindName() const override;
};

// A list marker; text is what precedes "* " in the marker: the line breaks and
// the indentation ("" at the very start of the content).
class ListDotNode final : public AstNode {
public:
    ListDotNode(QString text, int start, int end) : AstNode(start, end, std::move(text)) {}
    AstKind kind() const override { return AstKind::ListDot; }
    QString kindName() const override;
};

class BoldNode final : public AstNode {
public:
    BoldNode(int start, int end) : AstNode(start, end) {}
    AstKind kind() const override { return AstKind::Bold; }
    QString kindName() const override;
};

class ItalicNode final : public AstNode {
public:
    ItalicNode(int start, int end) : AstNode(start, end) {}
    AstKind kind() const override { return AstKind::Italic; }
    QString kindName() const override;
};

// A reference to another card; text is the referenced title.
class ReferenceNode final : public AstNode {
public:
    ReferenceNode(QString title, int start, int end) : AstNode(start, end, std::move(title)) {}
    AstKind kind() const override { return AstKind::Reference; }
    QString kindName() const override;
};

// A formula; text is the LaTeX source between the "$$" markers.
class LatexNode final : public AstNode {
public:
    LatexNode(QString formula, int start, int end, bool isDisplay)
        : AstNode(start, end, std::move(formula)), m_isDisplay(isDisplay) {}
    AstKind kind() const override { return AstKind::Latex; }
    QString kindName() const override;

    // True when the formula stands alone on its line.
    bool isDisplay() const { return m_isDisplay; }

private:
    bool m_isDisplay;
};

} // namespace lumidex
