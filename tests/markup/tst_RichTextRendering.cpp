/*
 * Tests buildRichText in reading mode through span dumps. A bold or italic element shows its
 * asterisks only while the caret or selection touches it; otherwise each asterisk is shown as one
 * zero-width space, so displayed offsets stay equal to source offsets. References gain a jump
 * target only with withJump. Formulas are typeset only when renderLatex is set and a typesetter is
 * given.
 */
#include "support/FakeTypesetters.h"
#include "support/SpanDump.h"

#include "core/markup/TextCompiler.h"

#include <QtTest>

using namespace lumidex;
using lumidex::test::dumpSpans;

namespace {

// The escaped spelling that dumps use for a zero-width space, not the character itself.
const QString zws = QStringLiteral("\\u200b");

} // namespace

class TestRichTextRendering : public QObject {
    Q_OBJECT

private slots:
    void rendersForReading_data();
    void rendersForReading();
    void formulas_data();
    void formulas();
};

void TestRichTextRendering::rendersForReading_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("extent");
    QTest::addColumn<bool>("withJump");
    QTest::addColumn<QString>("expected");

    // A hidden bold marker: two zero-width spaces standing for "**".
    const QString hiddenBold = "\"" + zws + zws + "\"=>\"**\" b";
    QTest::newRow("bold, no selection")
        << "**a**" << -1 << -1 << false << hiddenBold + " | \"a\" b | " + hiddenBold;
    QTest::newRow("bold, caret inside")
        << "**a**" << 3 << 3 << false << R"("**" b | "a" b | "**" b)";
    // The bold in "x **a** y" covers 2..7, so carets 2 and 7 touch it and show the markers, while
    // caret 8 and the enclosing selection 0..9 hide them.
    QTest::newRow("caret touching the start shows markers")
        << "x **a** y" << 2 << 2 << false << R"("x " | "**" b | "a" b | "**" b | " y")";
    QTest::newRow("caret touching the end shows markers")
        << "x **a** y" << 7 << 7 << false << R"("x " | "**" b | "a" b | "**" b | " y")";
    QTest::newRow("caret just past the end hides markers")
        << "x **a** y" << 8 << 8 << false
        << "\"x \" | " + hiddenBold + " | \"a\" b | " + hiddenBold + " | \" y\"";
    QTest::newRow("selection around the element hides markers")
        << "x **a** y" << 0 << 9 << false
        << "\"x \" | " + hiddenBold + " | \"a\" b | " + hiddenBold + " | \" y\"";
    // Base 7 comes after extent 1, and the extent lies inside the bold 0..5, so the markers show.
    QTest::newRow("backward selection ending inside shows markers")
        << "**a** b" << 7 << 1 << false << R"("**" b | "a" b | "**" b | " b")";
    QTest::newRow("italic inside bold")
        << "**a *b* c**" << -1 << -1 << false
        << hiddenBold + " | \"a \" b | \"" + zws + "\"=>\"*\" b i | \"b\" b i | \"" + zws +
               "\"=>\"*\" b i | \" c\" b | " + hiddenBold;
    // Caret 5 is inside the italic 4..7, which lies inside the bold, so both elements show their
    // markers.
    QTest::newRow("caret in the italic shows both elements' markers")
        << "**a *b* c**" << 5 << 5 << false
        << R"("**" b | "a " b | "*" b i | "b" b i | "*" b i | " c" b | "**" b)";
    // "***a***" dumps as a bold around an italic: the outer two asterisks on each side are bold
    // markers and the inner one is italic.
    QTest::newRow("bold italic") << "***a***" << -1 << -1 << false
                                 << hiddenBold + " | \"" + zws + "\"=>\"*\" b i | \"a\" b i | \"" +
                                        zws + "\"=>\"*\" b i | " + hiddenBold;
    // Unlike editing mode, the bullet stands alone for "*" and the following space is its own list
    // span.
    QTest::newRow("list marker at start")
        << "* item" << -1 << -1 << false << R"("\u2022"=>"*" list | " " list | "item")";
    // The blank lines and indent before the marker join a list span.
    QTest::newRow("list marker after lines")
        << "x\n\n  * item" << -1 << -1 << false
        << R"("x" | "\u000a\u000a  " list | "\u2022"=>"*" list | " " list | "item")";
    QTest::newRow("reference with jump")
        << "[[Card A]]" << -1 << -1 << true << R"("[[Card A]]" ref jump:Card A)";
    QTest::newRow("reference without jump")
        << "[[Card A]]" << -1 << -1 << false << R"("[[Card A]]" ref)";
    // Caret 0 touches the bold, so its markers show, and the reference inside keeps the bold style
    // and gains its jump target.
    QTest::newRow("reference inside bold")
        << "**[[T]]**" << 0 << 0 << true << R"("**" b | "[[T]]" b ref jump:T | "**" b)";
    QTest::newRow("plain text") << "a b\nc" << -1 << -1 << false << R"("a b\u000ac")";
    QTest::newRow("empty") << "" << -1 << -1 << false << "";
}

void TestRichTextRendering::rendersForReading() {
    QFETCH(QString, source);
    QFETCH(int, base);
    QFETCH(int, extent);
    QFETCH(bool, withJump);
    QFETCH(QString, expected);

    RichTextOptions options;
    options.selection = {base, extent};
    options.withJump = withJump;
    const RenderedText text = TextCompiler(source).buildRichText(options);
    QCOMPARE(dumpSpans(text), expected);
    // Without typeset formulas, displayed offsets are source offsets.
    QCOMPARE(text.displayedLength(), source.size());
    QCOMPARE(text.actualText(), source);
}

void TestRichTextRendering::formulas_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("renderLatex");
    QTest::addColumn<bool>("withTypesetter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("typesetContent");

    // A formula alone in the source is typeset as display, one after text as inline.
    QTest::newRow("typeset display")
        << R"($$\frac{1}{2}$$)" << true << true << R"("\ufffc"=>"$$\frac{1}{2}$$" formula:display)"
        << R"(<img src="latex:display:\frac{1}{2}">)";
    QTest::newRow("typeset inline")
        << "a $$x$$" << true << true << R"("a " | "\ufffc"=>"$$x$$" formula:inline)"
        << R"(<img src="latex:inline:x">)";
    QTest::newRow("not rendered") << R"($$\frac{1}{2}$$)" << false << true << R"("$$\frac{1}{2}$$")"
                                  << "";
    QTest::newRow("no typesetter shows the source") << "$$x$$" << true << false << R"("$$x$$")"
                                                    << "";
    // When typesetting fails, the span shows the content without dollars, mapped to the full
    // source.
    QTest::newRow("typesetting fails: source without dollars")
        << R"($$\bad$$)" << true << true << R"("\bad"=>"$$\bad$$")"
        << "";
}

void TestRichTextRendering::formulas() {
    QFETCH(QString, source);
    QFETCH(bool, renderLatex);
    QFETCH(bool, withTypesetter);
    QFETCH(QString, expected);
    QFETCH(QString, typesetContent);

    RichTextOptions options;
    options.renderLatex = renderLatex;
    if (withTypesetter)
        options.typeset = test::fakeTypesetter();
    const RenderedText text = TextCompiler(source).buildRichText(options);
    QCOMPARE(dumpSpans(text), expected);
    QCOMPARE(text.actualText(), source);
    // Only the typeset rows expect formula content on the last span; every other row expects an
    // empty string.
    const RenderSpan& last = text.spans.back();
    QCOMPARE(last.formula ? last.formula->content : QString(), typesetContent);
}

QTEST_GUILESS_MAIN(TestRichTextRendering)
#include "tst_RichTextRendering.moc"
