#pragma once

#include "core/markup/AstNode.h"
#include "core/markup/MarkupPatterns.h"

#include <QString>

#include <memory>

namespace lumidex {

// Turns a card's content into a syntax tree. Total: every input yields a tree,
// and whatever does not form a complete element becomes text, unit for unit.
// Adjacent text is merged, so no two TextNodes are neighbours in any children list.
class TextParser {
public:
    explicit TextParser(QString source);

    // Formulas: "$$" to the next "$$", across lines.
    static constexpr QStringView latexPattern = markup_patterns::latex;

    // The root is a plain AstNode (start 0, end 0, text "") holding the top-level nodes.
    std::unique_ptr<AstNode> parse();

private:
    // Collects the text units between elements of one container into a single node.
    struct Container {
        AstNode* node;
        int textStart = -1;
    };

    void parseTopLevel(Container& root);
    void parseBoldItalic(Container& parent, int end);
    void parseBold(Container& parent, int end);
    void parseItalic(Container& parent, int end);
    void parseReference(Container& parent, int end);
    void parseLatex(Container& parent, int end);
    void parseList(Container& parent, int end);
    // Content of a bold or italic up to `limit`; `allowNested` takes an italic
    // inside a bold, or a bold inside an italic, when it closes by the limit.
    void parseInline(Container& container, int limit, bool insideBold, bool allowNested);

    void takeText(Container& container, int to);
    void flushText(Container& container);
    void expect(char16_t marker, int count, QStringView pattern);

    QString m_source;
    PatternScanner m_scanner;
    int m_position = 0;
};

} // namespace lumidex
