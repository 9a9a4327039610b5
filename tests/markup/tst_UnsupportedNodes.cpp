#include "core/markup/EditableVisitor.h"
#include "core/markup/RichTextVisitor.h"
#include "core/markup/UnsupportedNodeError.h"

#include <QtTest>

#include <functional>

using namespace lumidex;

using TreeBuilder = std::function<void(AstNode& root)>;
Q_DECLARE_METATYPE(TreeBuilder)

class TestUnsupportedNodes : public QObject {
    Q_OBJECT

private slots:
    void rejectsMisplacedNodes_data();
    void rejectsMisplacedNodes();
};

void TestUnsupportedNodes::rejectsMisplacedNodes_data() {
    QTest::addColumn<TreeBuilder>("build");
    QTest::addColumn<QString>("message");

    QTest::newRow("plain node at the top")
        << TreeBuilder([](AstNode& root) { root.add<AstNode>(0, 1, QStringLiteral("x")); })
        << R"(Not support node inside ast: AstNode{text: "x"})";
    QTest::newRow("list marker inside bold")
        << TreeBuilder([](AstNode& root) { root.add<BoldNode>(0, 6)->add<ListDotNode>("", 2, 4); })
        << R"(Not support node inside bold: ListDotNode{text: ""})";
    QTest::newRow("bold inside bold") << TreeBuilder([](AstNode& root) {
        root.add<BoldNode>(0, 9)->add<BoldNode>(2, 7)->add<TextNode>("a", 4, 5);
    }) << R"(Not support node inside bold: BoldNode{text: "", children: [TextNode{text: "a"}]})";
    QTest::newRow("formula inside italic") << TreeBuilder([](AstNode& root) {
        root.add<ItalicNode>(0, 7)->add<LatexNode>("x", 1, 6, false);
    }) << R"(Not support node inside italic: LatexNode{text: "x"})";
    QTest::newRow("italic inside italic nested in bold") << TreeBuilder([](AstNode& root) {
        root.add<BoldNode>(0, 9)->add<ItalicNode>(2, 7)->add<ItalicNode>(3, 6);
    }) << R"(Not support node inside italic: ItalicNode{text: ""})";
}

void TestUnsupportedNodes::rejectsMisplacedNodes() {
    QFETCH(TreeBuilder, build);
    QFETCH(QString, message);

    AstNode root;
    build(root);
    const auto messageOf = [](const std::function<void()>& render) {
        try {
            render();
        } catch (const UnsupportedNodeError& error) {
            return error.message();
        }
        return QStringLiteral("no error");
    };
    QCOMPARE(messageOf([&] { RichTextVisitor({}).render(root); }), message);
    QCOMPARE(messageOf([&] { EditableVisitor(std::nullopt).render(root); }), message);
}

QTEST_GUILESS_MAIN(TestUnsupportedNodes)
#include "tst_UnsupportedNodes.moc"
