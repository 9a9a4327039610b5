#include "support/AstDump.h"

#include "core/markup/ParseException.h"
#include "core/markup/TextParser.h"

#include <QtTest>

using namespace lumidex;
using lumidex::test::dumpChildren;

namespace {

// Non-ASCII cases are copied verbatim from UTF-16: the UTF decoders drop a leading BOM.
QString u16(const char16_t* text) {
    return QStringView(text).toString();
}

} // namespace

class TestTextParser : public QObject {
    Q_OBJECT

private slots:
    void parsesElements_data();
    void parsesElements();
    void textFormOfNodes();
    void textFormOfHandBuiltTree();
    void parseExceptionMessage_data();
    void parseExceptionMessage();
};

void TestTextParser::parsesElements_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    // Plain text and what fails to form an element.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unclosed bold") << "**abc"
                                   << R"(Text(0,5,"**abc"))";
    QTest::newRow("lone star") << "a*b"
                               << R"(Text(0,3,"a*b"))";
    QTest::newRow("italic ending in blank") << "*a *"
                                            << R"(Text(0,4,"*a *"))";
    QTest::newRow("italic beginning with blank") << "a* b*"
                                                 << R"(Text(0,5,"a* b*"))";
    QTest::newRow("single dollars") << "$x$"
                                    << R"(Text(0,3,"$x$"))";
    QTest::newRow("three dollars") << "$$$"
                                   << R"(Text(0,3,"$$$"))";
    QTest::newRow("unclosed reference") << "[[abc]"
                                        << R"(Text(0,6,"[[abc]"))";
    QTest::newRow("line feed merges") << "a\nb"
                                      << "Text(0,3,\"a\nb\")";
    QTest::newRow("star not at line start") << "a * b"
                                            << R"(Text(0,5,"a * b"))";

    // Bold, italic, bold italic and their limits.
    QTest::newRow("bold") << "**a**"
                          << R"(Bold(0,5)[Text(2,3,"a")])";
    QTest::newRow("italic") << "*a*"
                            << R"(Italic(0,3)[Text(1,2,"a")])";
    QTest::newRow("bold italic") << "***a***"
                                 << R"(Bold(0,7)[Italic(2,5)[Text(3,4,"a")]])";
    QTest::newRow("bold italic with inner star")
        << "***a*b***"
        << R"(Bold(0,9)[Italic(2,5)[Text(3,4,"a")], Text(5,7,"b*")])";
    QTest::newRow("italic inside bold")
        << "**a *b* c**"
        << R"(Bold(0,11)[Text(2,4,"a "), Italic(4,7)[Text(5,6,"b")], Text(7,9," c")])";
    QTest::newRow("italic closing past the bold")
        << "**a *b***"
        << R"(Bold(0,8)[Text(2,6,"a *b")], Text(8,9,"*"))";
    QTest::newRow("padded bold italic falls back to bold")
        << "*** a***"
        << R"(Bold(0,7)[Text(2,5,"* a")], Text(7,8,"*"))";
    QTest::newRow("padded bold falls back to italic")
        << "** a**"
        << R"(Italic(0,5)[Text(1,4,"* a")], Text(5,6,"*"))";
    QTest::newRow("bold takes the first closing pair")
        << "**a***"
        << R"(Bold(0,5)[Text(2,3,"a")], Text(5,6,"*"))";
    QTest::newRow("formula inside bold is text") << "**$$x$$**"
                                                 << R"(Bold(0,9)[Text(2,7,"$$x$$")])";
    QTest::newRow("non-BMP inside bold") << u16(u"**😀**") << u16(uR"(Bold(0,6)[Text(2,4,"😀")])");
    QTest::newRow("chinese")
        << u16(u"中文**粗体**。")
        << u16(uR"(Text(0,2,"中文"), Bold(2,8)[Text(4,6,"粗体")], Text(8,9,"。"))");

    // "." stops at every ECMAScript line terminator; "$$" formulas do not.
    QTest::newRow("bold across LF") << "**a\nb**"
                                    << "Text(0,7,\"**a\nb**\")";
    QTest::newRow("bold across CR") << "**a\rb**"
                                    << "Text(0,7,\"**a\rb**\")";
    QTest::newRow("italic across LS") << u16(u"*a\u2028b*") << u16(u"Text(0,5,\"*a\u2028b*\")");
    QTest::newRow("reference across PS")
        << u16(u"[[a\u2029b]]") << u16(u"Text(0,7,\"[[a\u2029b]]\")");
    QTest::newRow("formula across lines") << "$$a\nb$$"
                                          << "Latex(0,7,\"a\nb\",display)";

    // References.
    QTest::newRow("empty reference") << "[[]]"
                                     << R"(Ref(0,4,""))";
    QTest::newRow("reference in text")
        << "see [[Card A]] now"
        << R"(Text(0,4,"see "), Ref(4,14,"Card A"), Text(14,18," now"))";
    QTest::newRow("reference keeps brackets and stars") << "[[a*b [c]]"
                                                        << R"(Ref(0,10,"a*b [c"))";
    QTest::newRow("reference closes at first pair") << "[[[x]]]"
                                                    << R"(Ref(0,6,"[x"), Text(6,7,"]"))";
    QTest::newRow("reference closing past the bold")
        << "**a [[b** c]]"
        << R"(Bold(0,9)[Text(2,7,"a [[b")], Text(9,13," c]]"))";
    QTest::newRow("reference closing at the bold's limit") << "**[[A]]**"
                                                           << R"(Bold(0,9)[Ref(2,7,"A")])";
    QTest::newRow("reference inside italic") << "*see [[A]]*"
                                             << R"(Italic(0,11)[Text(1,5,"see "), Ref(5,10,"A")])";

    // List markers.
    QTest::newRow("list at start") << "* item"
                                   << R"(List(0,2,""), Text(2,6,"item"))";
    QTest::newRow("list after blank line")
        << "x\n\n  * item"
        << "Text(0,1,\"x\"), List(1,7,\"\n\n  \"), Text(7,11,\"item\")";
    QTest::newRow("list items")
        << "\n* a\n* b"
        << "List(0,3,\"\n\"), Text(3,4,\"a\"), List(4,7,\"\n\"), Text(7,8,\"b\")";
    QTest::newRow("list indented at start")
        << u16(u"\t\u3000* x") << u16(u"List(0,4,\"\t\u3000\"), Text(4,5,\"x\")");
    QTest::newRow("list after BOM")
        << u16(u"\uFEFF* x") << u16(u"List(0,3,\"\uFEFF\"), Text(3,4,\"x\")");
    QTest::newRow("list after no-break space")
        << u16(u"a\n\u00A0* x") << u16(u"Text(0,1,\"a\"), List(1,5,\"\n\u00A0\"), Text(5,6,\"x\")");
    QTest::newRow("zero-width space is not indentation")
        << u16(u"a\n\u200B* x") << u16(u"Text(0,6,\"a\n\u200B* x\")");
    QTest::newRow("next line is not indentation after CR") << "a\r* x"
                                                           << "Text(0,5,\"a\r* x\")";
    QTest::newRow("marker then star") << "* * x"
                                      << R"(List(0,2,""), Text(2,5,"* x"))";
    QTest::newRow("star without blank") << "*x"
                                        << R"(Text(0,2,"*x"))";

    // Formulas.
    QTest::newRow("display formula") << "$$x^2$$"
                                     << R"(Latex(0,7,"x^2",display))";
    QTest::newRow("inline formula") << "a $$x$$ b"
                                    << R"(Text(0,2,"a "), Latex(2,7,"x"), Text(7,9," b"))";
    QTest::newRow("display formula between lines")
        << "a\n$$x$$\nb"
        << "Text(0,2,\"a\n\"), Latex(2,7,\"x\",display), Text(7,9,\"\nb\")";
    QTest::newRow("formula before CR is inline") << "$$x$$\r\n"
                                                 << "Latex(0,5,\"x\"), Text(5,7,\"\r\n\")";
    QTest::newRow("empty formula") << "$$$$"
                                   << R"(Latex(0,4,"",display))";
    QTest::newRow("formula closes at first pair") << "$$a$$$"
                                                  << R"(Latex(0,5,"a"), Text(5,6,"$"))";
}

void TestTextParser::parsesElements() {
    QFETCH(QString, source);
    QFETCH(QString, expected);

    const auto root = TextParser(source).parse();
    QCOMPARE(root->kind(), AstKind::Plain);
    QCOMPARE(root->start(), 0);
    QCOMPARE(root->end(), 0);
    QCOMPARE(root->text(), QString());
    QCOMPARE(dumpChildren(*root), expected);
}

void TestTextParser::textFormOfNodes() {
    // Expected texts live outside the test macros: moc cannot follow raw strings in macro calls.
    const QString empty = QString::fromUtf8(R"(AstNode{text: ""})");
    const QString nested = QString::fromUtf8(
        R"(AstNode{text: "", children: [ListDotNode{text: ""}, )"
        R"(BoldNode{text: "", children: [ItalicNode{text: "", children: )"
        R"([TextNode{text: "a"}]}]}, TextNode{text: " "}, )"
        R"(ReferenceNode{text: "T"}, TextNode{text: " "}, LatexNode{text: "x"}]})");
    QCOMPARE(TextParser(QString()).parse()->toString(), empty);
    QCOMPARE(TextParser(QStringLiteral("* ***a*** [[T]] $$x$$")).parse()->toString(), nested);
}

void TestTextParser::textFormOfHandBuiltTree() {
    AstNode root;
    auto* bold = root.add<BoldNode>(0, 9);
    bold->add<LatexNode>(QStringLiteral("a\"b"), 2, 7, true);
    const QString expected = QString::fromUtf8(
        R"(AstNode{text: "", children: [BoldNode{text: "", children: [LatexNode{text: "a"b"}]}]})");
    QCOMPARE(root.toString(), expected);
}

void TestTextParser::parseExceptionMessage_data() {
    QTest::addColumn<QString>("remained");
    QTest::addColumn<QString>("shown");

    QTest::newRow("short") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("exactly 100") << QString(100, QLatin1Char('x'))
                                 << QString(100, QLatin1Char('x'));
    QTest::newRow("cut at 100") << QString(100, QLatin1Char('x')) + "yz"
                                << QString(100, QLatin1Char('x'));
}

void TestTextParser::parseExceptionMessage() {
    QFETCH(QString, remained);
    QFETCH(QString, shown);

    const ParseException error(QStringLiteral("\\*\\*"), remained);
    const QString expected = "Expect [\\*\\*], found [" + shown + "...]";
    QCOMPARE(error.message(), expected);
    QCOMPARE(QString::fromUtf8(error.what()), expected);
    QCOMPARE(error.pattern(), QStringLiteral("\\*\\*"));
    QCOMPARE(error.remained(), remained);
}

QTEST_GUILESS_MAIN(TestTextParser)
#include "tst_TextParser.moc"
