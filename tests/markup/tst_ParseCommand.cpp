/*
 * Runs the command-line tool's "parse" subcommand as a child process and checks its exit code and
 * standard output. By default the whole input is parsed as one text and printed as a tree. With
 * --jsonl each non-blank input line must be a JSON string, and each is printed as a JSON object
 * holding the tree and a node list. A malformed line gives exit code 1 and an unknown option gives
 * exit code 2.
 */
#include <QProcess>
#include <QtTest>

class TestParseCommand : public QObject {
    Q_OBJECT

private slots:
    void printsTextForm_data();
    void printsTextForm();
    void printsJsonLines();
    void rejectsLinesThatAreNotJsonStrings();
};

namespace {

// Exit code and captured standard output of one run.
struct Run {
    int exitCode;
    QByteArray out;
};

// Closing the write channel signals end of input to the tool; a run that does not finish within 30
// seconds reports exit code -1 with empty output, which fails any comparison.
Run runParse(const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(LUMIDEX_CLI_PATH), QStringList{"parse"} + args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {-1, {}};
    return {process.exitCode(), process.readAllStandardOutput()};
}

} // namespace

void TestParseCommand::printsTextForm_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("elements")
        << QByteArray("**a** [[T]]")
        << QByteArray(R"(AstNode{text: "", children: [BoldNode{text: "", children: )"
                      R"([TextNode{text: "a"}]}, TextNode{text: " "}, ReferenceNode{text: "T"}]})"
                      "\n");
    // The input is parsed as-is, so a trailing line feed and a leading BOM stay in the node text.
    QTest::newRow("trailing line feed is content")
        << QByteArray("a\n")
        << QByteArray("AstNode{text: \"\", children: [TextNode{text: \"a\n\"}]}\n");
    QTest::newRow("leading BOM is content")
        << QByteArray("\xEF\xBB\xBF* a")
        << QByteArray("AstNode{text: \"\", children: [ListDotNode{text: \"\xEF\xBB\xBF\"}, "
                      "TextNode{text: \"a\"}]}\n");
    QTest::newRow("empty") << QByteArray() << QByteArray("AstNode{text: \"\"}\n");
}

void TestParseCommand::printsTextForm() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    const Run run = runParse({}, input);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
}

void TestParseCommand::printsJsonLines() {
    const QByteArray input = "\"$$x$$\"\n"
                             "\n"
                             "  \"a\\ud800\\n* \\\"b\\\"\"\r\n";
    const QByteArray expected =
        R"({"tree": "AstNode{text: \"\", children: [LatexNode{text: \"x\"}]}", )"
        R"("nodes": [["LatexNode", 0, 5, true, "x"]]})"
        "\n"
        R"({"tree": "AstNode{text: \"\", children: [TextNode{text: \"a\ud800\"}, )"
        R"(ListDotNode{text: \"\n\"}, TextNode{text: \"\"b\"\"}]}", )"
        R"("nodes": [["TextNode", 0, 2, null, "a\ud800"], ["ListDotNode", 2, 5, null, "\n"], )"
        R"(["TextNode", 5, 8, null, "\"b\""]]})"
        "\n";
    const Run run = runParse({"--jsonl"}, input);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

void TestParseCommand::rejectsLinesThatAreNotJsonStrings() {
    // A valid first line does not save the run: the unclosed second line still gives exit code 1.
    QCOMPARE(runParse({"--jsonl"}, "\"ok\"\n\"unclosed\n").exitCode, 1);
    QCOMPARE(runParse({"--jsonl"}, "[\"array\"]\n").exitCode, 1);
    QCOMPARE(runParse({"--jsonl"}, "\"bad \\x escape\"\n").exitCode, 1);
    QCOMPARE(runParse({"--unknown"}, "").exitCode, 2);
}

QTEST_GUILESS_MAIN(TestParseCommand)
#include "tst_ParseCommand.moc"
