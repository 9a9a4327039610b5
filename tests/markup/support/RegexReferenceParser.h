/*
 * Parses markup by trying anchored regular expressions at the current position, then prints the
 * tree in the same form as dumpChildren. parseToDump calls parseElement until the source is used
 * up. Each parse method records its start, consumes its delimiters and content through matches at
 * m_position, and adds a Node under m_current. Bold and italic bodies point m_current at their own
 * node while their children parse, then restore it. Adjacent Text siblings are merged before the
 * tree is dumped.
 */
#pragma once

// A literal, regular-expression-driven rendition of the markup parsing
// algorithm, kept deliberately naive. The hand-written scanner of the real
// parser is checked against it on random inputs.
//
// The patterns are the markup's ECMAScript patterns adapted to PCRE:
// "." becomes an explicit class without the ECMAScript line terminators, "\s"
// the explicit ECMAScript white-space class, and every match is anchored at
// the position with AnchorAtOffsetMatchOption ("^" then only matches at 0).
// Inputs must be valid UTF-16 (PCRE refuses lone surrogates).

#include "core/markup/AstNode.h"
#include "core/markup/ParseException.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <vector>

namespace lumidex::test {

class RegexReferenceParser {
public:
    explicit RegexReferenceParser(QString source) : m_source(std::move(source)) {}

    // The parse result in the form of dumpChildren() (support/AstDump.h).
    QString parseToDump() {
        // Collects the top-level nodes; only its children are printed.
        Node root{AstKind::Plain, 0, 0, {}, false, {}};
        m_current = &root;
        while (m_position < m_source.size())
            parseElement();
        mergeTextNodes(root);
        QString out;
        for (std::size_t i = 0; i < root.children.size(); ++i) {
            if (i > 0)
                out += QLatin1String(", ");
            dump(out, *root.children[i]);
        }
        return out;
    }

private:
    // Tree node owned through its parent's children vector; start and end are source offsets, with
    // end exclusive, as in Text(3,4,"a").
    struct Node {
        AstKind kind;
        int start;
        int end;
        QString text;
        bool display;
        std::vector<std::unique_ptr<Node>> children;
    };

    static QString dot() { return QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]"); }
    static QString space() {
        return QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                              "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
    }
    // Leading newlines and indentation belong to the match, so a list marker is recognised only at
    // the start of the source or after a newline.
    static QString listPattern() { return QStringLiteral("(\\n+|^)") + space() + "*\\* "; }
    // Lazy content of at least one character, so the first closing delimiter ends the span.
    static QString boldItalicPattern() { return "\\*\\*\\*(" + dot() + "+?)\\*\\*\\*"; }
    static QString boldPattern() { return "\\*\\*(" + dot() + "+?)\\*\\*"; }
    static QString italicPattern() { return "\\*(" + dot() + "+?)\\*"; }
    static QString referencePattern() { return "\\[\\[" + dot() + "*?\\]\\]"; }
    static QString latexPattern() { return QStringLiteral("\\$\\$.*?\\$\\$"); }
    // Stops before every character that could begin or end markup, so plain text is taken in one
    // run up to the next candidate.
    static QString textRunPattern() { return QStringLiteral("[^* \\[\\]\\n\\$]+"); }

    // Compiles each pattern once for each option setting. The 's:' or '-:' prefix keeps a pattern
    // compiled with dot-matches-all apart from the same pattern without it. The cache is static
    // and shared by every instance.
    static const QRegularExpression& compiled(const QString& pattern, bool dotAll) {
        static QHash<QString, QRegularExpression> cache;
        const QString key = (dotAll ? QLatin1String("s:") : QLatin1String("-:")) + pattern;
        auto it = cache.find(key);
        if (it == cache.end()) {
            it = cache.insert(
                key,
                QRegularExpression(pattern, dotAll ? QRegularExpression::DotMatchesEverythingOption
                                                   : QRegularExpression::NoPatternOption));
            Q_ASSERT(it->isValid());
        }
        return *it;
    }

    // limit cuts the subject so that a match cannot run past an enclosing span's closing
    // delimiter, and the anchored match must begin exactly at m_position.
    QRegularExpressionMatch matchAt(const QString& pattern, int limit = -1, bool dotAll = false) {
        const QString subject = limit < 0 ? m_source : m_source.left(limit);
        return compiled(pattern, dotAll)
            .match(subject, m_position, QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption);
    }

    // Rejects spans whose content starts or ends with a space: "* a*" is not italic, because its
    // content " a" begins with one.
    bool unpaddedMatch(const QString& pattern, int limit) {
        const auto match = matchAt(pattern, limit);
        if (!match.hasMatch())
            return false;
        const QString content = match.captured(1);
        return !content.startsWith(QLatin1Char(' ')) && !content.endsWith(QLatin1Char(' '));
    }

    bool isList() { return matchAt(listPattern()).hasMatch(); }
    bool isBoldItalic() { return unpaddedMatch(boldItalicPattern(), -1); }
    bool isBold(int limit = -1) { return unpaddedMatch(boldPattern(), limit); }
    bool isItalic(int limit = -1) { return unpaddedMatch(italicPattern(), limit); }
    bool isReference() { return matchAt(referencePattern()).hasMatch(); }
    bool isLatex() { return matchAt(latexPattern(), -1, true).hasMatch(); }
    // Inside bold or italic, a reference counts only when its closing "]]" ends at or before the
    // enclosing span's closing delimiter.
    bool referenceClosesBy(int limit) {
        const auto match = matchAt(referencePattern());
        return match.hasMatch() && match.capturedEnd() <= limit;
    }

    // Order settles overlaps: "***a***" is tried as bold-italic before bold, and a list marker is
    // tried before italic although both begin with '*'.
    void parseElement() {
        if (isList())
            parseList();
        else if (isBoldItalic())
            parseBoldItalic();
        else if (isBold())
            parseBold();
        else if (isItalic())
            parseItalic();
        else if (isReference())
            parseReference();
        else if (isLatex())
            parseLatex();
        else
            parseText();
    }

    Node* addNode(AstKind kind, int start, int end, QString text = {}, bool display = false) {
        m_current->children.push_back(
            std::make_unique<Node>(Node{kind, start, end, std::move(text), display, {}}));
        return m_current->children.back().get();
    }

    // The node text drops the trailing "* " but keeps the newlines and indentation before it, so a
    // match of a newline, two spaces and "* " keeps the newline and two spaces.
    void parseList() {
        const int start = m_position;
        const QString matched = consume(listPattern());
        addNode(AstKind::ListDot, start, m_position, matched.chopped(2));
    }

    // end lies just past the closing "**", so limit is where that delimiter begins. The body may
    // hold references and italics, and those are matched on the source cut at limit.
    void parseBold() {
        const int start = m_position;
        const int end = int(matchAt(boldPattern()).capturedEnd());
        Node* previous = m_current;
        m_current = addNode(AstKind::Bold, start, end);
        consume(QStringLiteral("\\*\\*"));
        const int limit = end - 2;
        while (m_position < limit) {
            if (referenceClosesBy(limit))
                parseReference();
            else if (isItalic(limit))
                parseItalic();
            else
                parseText();
        }
        consume(QStringLiteral("\\*\\*"));
        m_current = previous;
    }

    // Works like parseBold with one-character delimiters; a bold span inside parses against this
    // italic's limit.
    void parseItalic() {
        const int start = m_position;
        const int end = int(matchAt(italicPattern()).capturedEnd());
        Node* previous = m_current;
        m_current = addNode(AstKind::Italic, start, end);
        consume(QStringLiteral("\\*"));
        const int limit = end - 1;
        while (m_position < limit) {
            if (referenceClosesBy(limit))
                parseReference();
            else if (isBold(limit))
                parseBold();
            else
                parseText();
        }
        consume(QStringLiteral("\\*"));
        m_current = previous;
    }

    // Opens a Bold, parses the italic that starts right inside it, then anything before the
    // closing "**". For "***a***", end is 7: Bold(0,7), "**" moves to 2, parseItalic makes
    // Italic(2,5) holding Text(3,4,"a"), and the final "**" reaches 7.
    void parseBoldItalic() {
        const int start = m_position;
        const int end = int(matchAt(boldItalicPattern()).capturedEnd());
        Node* previous = m_current;
        m_current = addNode(AstKind::Bold, start, end);
        consume(QStringLiteral("\\*\\*"));
        parseItalic();
        while (m_position < end - 2) {
            if (referenceClosesBy(end - 2))
                parseReference();
            else
                parseText();
        }
        consume(QStringLiteral("\\*\\*"));
        m_current = previous;
    }

    // The text is whatever lies between "[[" and "]]", and may be empty.
    void parseReference() {
        const int start = m_position;
        const QString matched = consume(referencePattern());
        addNode(AstKind::Reference, start, m_position, matched.mid(2, matched.size() - 4));
    }

    // Display only when the formula fills its line, with the start or a newline before it and the
    // end or a newline after it. The pattern runs with dot-matches-all, so a formula may span
    // lines.
    void parseLatex() {
        const int start = m_position;
        const bool beginsLine = start == 0 || m_source[start - 1] == QLatin1Char('\n');
        const QString matched = consume(latexPattern(), true);
        const bool endsLine =
            m_position == m_source.size() || m_source[m_position] == QLatin1Char('\n');
        addNode(AstKind::Latex, start, m_position, matched.mid(2, matched.size() - 4),
                beginsLine && endsLine);
    }

    // A character that starts no element and cannot begin a text run, such as a lone '*', is taken
    // alone; mergeTextNodes later joins it with neighbouring text.
    void parseText() {
        const int start = m_position;
        QString run;
        try {
            run = consume(textRunPattern());
        } catch (const ParseException&) {
            run = consumeOne();
        }
        addNode(AstKind::Text, start, m_position, run);
    }

    // Advances m_position over the anchored match and returns it. When nothing matches, it throws
    // ParseException with the pattern and the unparsed rest, which parseText catches.
    QString consume(const QString& pattern, bool dotAll = false) {
        const auto match = matchAt(pattern, -1, dotAll);
        if (!match.hasMatch())
            throw ParseException(pattern, m_source.mid(m_position));
        m_position += int(match.capturedLength());
        return match.captured();
    }

    QString consumeOne() { return m_source.mid(m_position++, 1); }

    // Joins each run of Text siblings into one node from the first start to the last end, then
    // recurses. "a*b" parses as Text "a", Text "*", Text "b" and merges to Text(0,3,"a*b").
    static void mergeTextNodes(Node& node) {
        if (node.children.empty())
            return;
        std::vector<std::unique_ptr<Node>> merged;
        bool previousWasText = false;
        for (auto& child : node.children) {
            const bool isText = child->kind == AstKind::Text;
            if (isText && previousWasText) {
                Node& last = *merged.back();
                merged.back() = std::make_unique<Node>(Node{
                    AstKind::Text, last.start, child->end, last.text + child->text, false, {}});
            } else {
                merged.push_back(std::move(child));
            }
            previousWasText = isText;
        }
        node.children = std::move(merged);
        for (auto& child : node.children)
            mergeTextNodes(*child);
    }

    // Uses the same format and kind-name order as appendDump in AstDump.h, so the outputs of the
    // two parsers compare as strings.
    static void dump(QString& out, const Node& node) {
        static const char* const names[] = {"Ast",    "Text", "List", "Bold",
                                            "Italic", "Ref",  "Latex"};
        out += QLatin1String(names[int(node.kind)]);
        out += QStringLiteral("(%1,%2").arg(node.start).arg(node.end);
        if (node.kind != AstKind::Bold && node.kind != AstKind::Italic)
            out += QLatin1String(",\"") + node.text + QLatin1Char('"');
        if (node.kind == AstKind::Latex && node.display)
            out += QLatin1String(",display");
        out += QLatin1Char(')');
        if (!node.children.empty()) {
            out += QLatin1Char('[');
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                if (i > 0)
                    out += QLatin1String(", ");
                dump(out, *node.children[i]);
            }
            out += QLatin1Char(']');
        }
    }

    QString m_source;
    int m_position = 0;
    // Node that receives new children; nested bold and italic parses point it at their own node
    // and restore it on the way out.
    Node* m_current = nullptr;
};

} // namespace lumidex::test
