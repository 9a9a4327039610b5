#include "support/SpanDump.h"

#include "core/markup/TextEditorController.h"

#include <QtTest>

using namespace lumidex;
using lumidex::test::dumpSpans;

class TestTextEditorController : public QObject {
    Q_OBJECT

private slots:
    void rendersFieldText_data();
    void rendersFieldText();
};

void TestTextEditorController::rendersFieldText_data() {
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");

    const QString text = "**a** [[T]] $$x$$";
    QTest::newRow("plain text") << true << 0 << R"("**a** [[T]] $$x$$")";
    QTest::newRow("markup, caret in the bold")
        << false << 1 << R"("**" b | "a" b | "**" b | " " | "[[T]]" ref | " " | "$$x$$")";
    QTest::newRow("markup, caret away")
        << false << 17
        << R"("\u200b\u200b"=>"**" b | "a" b | "\u200b\u200b"=>"**" b | " " | "[[T]]" ref | " " | "$$x$$")";
}

void TestTextEditorController::rendersFieldText() {
    QFETCH(bool, plainText);
    QFETCH(int, caret);
    QFETCH(QString, expected);

    TextEditorController controller(plainText);
    controller.setText(QStringLiteral("**a** [[T]] $$x$$"));
    controller.setSelection(TextSelection::collapsed(caret));
    QCOMPARE(dumpSpans(controller.buildTextSpan()), expected);
}

QTEST_GUILESS_MAIN(TestTextEditorController)
#include "tst_TextEditorController.moc"
