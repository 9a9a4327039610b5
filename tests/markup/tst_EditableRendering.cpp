/*
 * Tests how TextCompiler::buildEditableText shows or hides markup depending on where the caret or
 * selection sits. Each test turns the base and extent columns into an optional TextSelection,
 * builds a RenderedText, and compares either the displayed text or a span dump from dumpSpans with
 * the expected row. The caret and formula tests also require actualText to equal the source, so
 * hiding markers or typesetting a formula never loses characters. Formula cases pass the fake
 * typesetter, while rendersElements builds without one and with no selection.
 */
#include "support/FakeTypesetters.h"
#include "support/SpanDump.h"

#include "core/markup/TextCompiler.h"

#include <QtTest>

using namespace lumidex;
using lumidex::test::dumpSpans;

class TestEditableRendering : public QObject {
    Q_OBJECT

private slots:
    void markersFollowTheCaret_data();
    void markersFollowTheCaret();
    void rendersElements_data();
    void rendersElements();
    void formulasFollowTheSelection_data();
    void formulasFollowTheSelection();
};

void TestEditableRendering::markersFollowTheCaret_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("base"); // -1: the field has no selection
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("displayed");

    // In "x **a** y" the bold element covers offsets 2 to 7, so caret 0 lies outside it and the
    // markers are hidden ("x a y"), while carets 2 and 7 touch its ends and show them. Caret 8 is
    // one past the end and hides them again.
    QTest::newRow("caret before the element") << "x **a** y" << 0 << 0 << "x a y";
    QTest::newRow("caret at the element's start") << "x **a** y" << 2 << 2 << "x **a** y";
    QTest::newRow("caret at the element's end") << "x **a** y" << 7 << 7 << "x **a** y";
    QTest::newRow("caret after the element") << "x **a** y" << 8 << 8 << "x a y";
    QTest::newRow("no selection") << "x **a** y" << -1 << -1 << "x a y";
    // A selection that starts inside the element (4, in 2..7) shows the markers even though its
    // extent 9 lies outside, but one that encloses the whole element (0..9) hides them.
    QTest::newRow("selection starting inside") << "x **a** y" << 4 << 9 << "x **a** y";
    QTest::newRow("selection around the element") << "x **a** y" << 0 << 9 << "x a y";
    QTest::newRow("italic, caret inside") << "*a* b" << 1 << 1 << "*a* b";
    QTest::newRow("italic, caret away") << "*a* b" << 5 << 5 << "a b";
    // Caret 5 lies in the italic "*b*" (4..7), which lies inside the bold, so both sets of markers
    // show; caret 2 is only in the bold, so only the italic asterisks are hidden.
    QTest::newRow("caret in the italic inside a bold")
        << "**a *b* c** d" << 5 << 5 << "**a *b* c** d";
    QTest::newRow("caret in the bold only") << "**a *b* c** d" << 2 << 2 << "**a b c** d";
}

void TestEditableRendering::markersFollowTheCaret() {
    QFETCH(QString, source);
    QFETCH(int, base);
    QFETCH(int, extent);
    QFETCH(QString, displayed);

    // A negative base leaves the selection unset (std::nullopt) instead of building a
    // TextSelection from -1.
    std::optional<TextSelection> selection;
    if (base >= 0)
        selection = TextSelection{base, extent};
    const RenderedText text = TextCompiler(source).buildEditableText(selection);
    QCOMPARE(text.displayedText(), displayed);
    // Hidden markers still stand for their asterisks.
    QCOMPARE(text.actualText(), source);
}

void TestEditableRendering::rendersElements_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    // Each hidden bold marker dumps as an empty displayed string mapped to its two asterisks, so
    // the element keeps all five source units.
    QTest::newRow("hidden bold markers") << "**a**"
                                         << R"(""=>"**" b | "a" b | ""=>"**" b)";
    QTest::newRow("reference is never tappable") << "[[Card A]]"
                                                 << R"("[[Card A]]" ref)";
    // In editing mode the bullet and its space form one list span mapped to "* ", and a preceding
    // line break and indent are carried inside that span.
    QTest::newRow("list marker at start") << "* item"
                                          << R"("\u2022 "=>"* " list | "item")";
    QTest::newRow("list marker keeps its line breaks")
        << "x\n  * y"
        << R"("x" | "\u000a  \u2022 "=>"\u000a  * " list | "y")";
    QTest::newRow("empty content") << ""
                                   << "";
}

void TestEditableRendering::rendersElements() {
    QFETCH(QString, source);
    QFETCH(QString, expected);

    QCOMPARE(dumpSpans(TextCompiler(source).buildEditableText(std::nullopt)), expected);
}

void TestEditableRendering::formulasFollowTheSelection_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("expected");

    // The two expected dumps are the formula typeset as one U+FFFC unit mapped to "$$x$$", or
    // shown as plain source.
    const QString typeset = R"("a " | "\ufffc"=>"$$x$$" formula:inline)";
    const QString source = R"("a " | "$$x$$")";
    QTest::newRow("caret before the formula") << "a $$x$$" << 0 << 0 << typeset;
    QTest::newRow("no selection") << "a $$x$$" << -1 << -1 << typeset;
    // The formula in "a $$x$$" covers 2..7, so carets 2, 4 and 7 touch it and show the source,
    // while caret 0 leaves it typeset.
    QTest::newRow("caret inside") << "a $$x$$" << 4 << 4 << source;
    QTest::newRow("caret at the formula's start") << "a $$x$$" << 2 << 2 << source;
    QTest::newRow("caret at the formula's end") << "a $$x$$" << 7 << 7 << source;
    // Unlike bold markers, a selection reaching in from outside (1..4) keeps the formula typeset;
    // only a selection lying within it (3..6) shows the source.
    QTest::newRow("selection reaching in from outside") << "a $$x$$" << 1 << 4 << typeset;
    QTest::newRow("selection within") << "a $$x$$" << 3 << 6 << source;
    QTest::newRow("display formula")
        << "$$x$$" << -1 << -1 << R"("\ufffc"=>"$$x$$" formula:display)";
    // An empty formula and one whose typesetting fails both stay as plain source with their
    // dollars.
    QTest::newRow("empty formula is never typeset") << "$$$$" << -1 << -1 << R"("$$$$")";
    QTest::newRow("formula that fails keeps its dollars")
        << R"($$\bad$$)" << -1 << -1 << R"("$$\bad$$")";
}

void TestEditableRendering::formulasFollowTheSelection() {
    QFETCH(QString, source);
    QFETCH(int, base);
    QFETCH(int, extent);
    QFETCH(QString, expected);

    std::optional<TextSelection> selection;
    if (base >= 0)
        selection = TextSelection{base, extent};
    const RenderedText text =
        TextCompiler(source).buildEditableText(selection, test::fakeTypesetter());
    QCOMPARE(dumpSpans(text), expected);
    QCOMPARE(text.actualText(), source);
}

QTEST_GUILESS_MAIN(TestEditableRendering)
#include "tst_EditableRendering.moc"
