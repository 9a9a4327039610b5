// Parses arbitrary contents and checks what every tree must satisfy: nodes
// tile their container without gaps or overlaps, texts are the source they
// cover, no two text nodes are neighbours, and the renderings keep the source.
#include "FuzzInput.h"

#include "core/markup/EditableVisitor.h"
#include "core/markup/RichTextHtml.h"
#include "core/markup/RichTextVisitor.h"
#include "core/markup/TextParser.h"

#include <cstdio>
#include <cstdlib>

using namespace lumidex;

namespace {

// Prints the broken invariant and the offending node, if any, then aborts so that the fuzzer
// records the input as a crash.
[[noreturn]] void fail(const char* what, const AstNode* node = nullptr) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (node)
        std::fprintf(stderr, "node: %s\n", node->toString().toUtf8().constData());
    std::abort();
}

void check(bool condition, const char* what, const AstNode* node = nullptr) {
    if (!condition)
        fail(what, node);
}

// Checks that the children of a container tile [from, to) and recurses.
void checkChildren(const QString& source, const AstNode& parent, int from, int to) {
    // position is where the next child must begin; it starts at the container's inner start, past
    // any opening markers.
    int position = from;
    bool previousWasText = false;
    for (const auto& child : parent.children()) {
        const AstNode& node = *child;
        // This check and the final one at the end of the loop together mean the children cover
        // [from, to) exactly, in order and without overlaps.
        check(node.start() == position, "child does not start where the previous one ended", &node);
        check(node.start() < node.end(), "empty or reversed range", &node);
        check(node.end() <= to, "child runs past its container", &node);
        const bool isText = node.kind() == AstKind::Text;
        check(!(isText && previousWasText), "two adjacent text nodes", &node);
        previousWasText = isText;
        const int length = node.end() - node.start();
        switch (node.kind()) {
        case AstKind::Text:
            // Only text nodes must equal their source verbatim; the other leaves below are checked
            // against the source with their markers put back.
            check(node.text() == source.mid(node.start(), length), "text is not its source", &node);
            break;
        case AstKind::ListDot:
            // A list item's text is what precedes its "* " marker, so the marker itself must
            // follow the text in the source.
            check(node.text() + QLatin1String("* ") == source.mid(node.start(), length),
                  "list marker is not its source", &node);
            break;
        case AstKind::Reference:
            check(QLatin1String("[[") + node.text() + QLatin1String("]]") ==
                      source.mid(node.start(), length),
                  "reference is not its source", &node);
            break;
        case AstKind::Latex:
            check(QLatin1String("$$") + node.text() + QLatin1String("$$") ==
                      source.mid(node.start(), length),
                  "formula is not its source", &node);
            break;
        case AstKind::Bold:
            // Only the markers are compared here; the inner span is then tiled recursively by the
            // children.
            check(source.mid(node.start(), 2) == QLatin1String("**") &&
                      source.mid(node.end() - 2, 2) == QLatin1String("**"),
                  "bold without its markers", &node);
            checkChildren(source, node, node.start() + 2, node.end() - 2);
            break;
        case AstKind::Italic:
            check(source.mid(node.start(), 1) == QLatin1String("*") &&
                      source.mid(node.end() - 1, 1) == QLatin1String("*"),
                  "italic without its markers", &node);
            // Italic uses single asterisks, so the inner range is one character shorter on each
            // side.
            checkChildren(source, node, node.start() + 1, node.end() - 1);
            break;
        case AstKind::Plain:
            // Plain is only the kind of the root, so it must never appear as a child; fail does
            // not return.
            fail("plain node below the root", &node);
        }
        // Only bold and italic nodes may nest; every other kind is a leaf.
        if (node.kind() != AstKind::Bold && node.kind() != AstKind::Italic)
            check(node.children().empty(), "leaf with children", &node);
        position = node.end();
    }
    check(position == to, "children leave a gap at the end", &parent);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString source = fuzz::contentFrom(data, size);
    const auto root = TextParser(source).parse();
    // The root is an empty range at 0, so its children are checked against the whole source rather
    // than against the root's own span.
    check(root->kind() == AstKind::Plain && root->start() == 0 && root->end() == 0 &&
              root->text().isEmpty(),
          "root is not a plain empty node");
    checkChildren(source, *root, 0, int(source.size()));

    // The caret ranges over 0..size inclusive; for example, a first byte of 7 with a
    // three-character source gives 7 % 4 = 3, the end of the text.
    const int caret = size > 0 ? int(data[0]) % (int(source.size()) + 1) : 0;
    RichTextOptions untypeset;
    // A collapsed selection at the caret exercises the caret-aware paths of the reading rendering.
    untypeset.selection = TextSelection::collapsed(caret);
    const RenderedText reading = RichTextVisitor(untypeset).render(*root);
    check(reading.displayedLength() == source.size(), "reading rendering changes the length");
    check(reading.actualText() == source, "reading rendering loses source");

    RichTextOptions typeset;
    typeset.renderLatex = true;
    typeset.withJump = true;
    // Formulas whose length is a multiple of three fail to typeset, so both the image path and the
    // fallback path are reached.
    typeset.typeset = [](const QString& formula, bool) -> std::optional<QString> {
        if (formula.size() % 3 == 0)
            return std::nullopt;
        return QStringLiteral("<img>");
    };
    const RenderedText typesetReading = RichTextVisitor(typeset).render(*root);
    check(typesetReading.actualText() == source, "typeset reading rendering loses source");
    // (A content that displays as nothing leaves nothing to select.)
    check(typesetReading.displayedLength() == 0 ||
              typesetReading.actualTextOf(0, typesetReading.displayedLength()) == source,
          "copying everything does not give the source");
    // The HTML is not inspected; the call only has to finish without crashing.
    toRichTextHtml(typesetReading);

    // The editing rendering reuses the same caret and the same typesetter as the reading
    // renderings.
    const RenderedText editing =
        EditableVisitor(TextSelection::collapsed(caret), typeset.typeset).render(*root);
    check(editing.actualText() == source, "editing rendering loses source");
    return 0;
}
