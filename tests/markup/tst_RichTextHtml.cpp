/*
 * Tests toRichTextHtml, which turns a reading-mode RenderedText into HTML wrapped in a pre-wrap
 * span, and the cardLink and titleFromCardLink pair. Hidden markers become zero-width spaces
 * inside their element's tag. References become card: links when jumping is on, and typeset
 * formulas become images with a latex: source. Text is escaped as HTML. Link tests check that any
 * title, including an empty one, survives the round trip.
 */
#include "support/FakeTypesetters.h"

#include "core/markup/RichTextHtml.h"
#include "core/markup/TextCompiler.h"

#include <QtTest>

using namespace lumidex;

class TestRichTextHtml : public QObject {
    Q_OBJECT

private slots:
    void producesHtml_data();
    void producesHtml();
    void cardLinksRoundTrip_data();
    void cardLinksRoundTrip();
    void rejectsOtherLinks();
};

void TestRichTextHtml::producesHtml_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("withJump");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("body"); // inside the pre-wrap span

    // The characters <, >, & and " are written as entities.
    QTest::newRow("plain, escaped") << "a<b> & \"c\"" << false << ""
                                    << "a&lt;b&gt; &amp; &quot;c&quot;";
    // Each bold span gets its own tag, and a hidden "**" becomes two zero-width spaces, one per
    // asterisk.
    QTest::newRow("bold with hidden markers")
        << "**b**" << false << "" << u8"<b>\u200B\u200B</b><b>b</b><b>\u200B\u200B</b>";
    QTest::newRow("italic") << "*i*" << false << "" << u8"<i>\u200B</i><i>i</i><i>\u200B</i>";
    QTest::newRow("list marker") << "* x" << false << "" << u8"<b>\u2022</b><b> </b>x";
    QTest::newRow("line feeds") << "\na\n\nb\n"
                                << false << ""
                                << "<br>a<br><br>b<br>";
    // In "\r\n" the carriage return becomes a zero-width space before the <br>, while a lone "\r"
    // becomes a <br> itself.
    QTest::newRow("carriage returns") << "a\r\nb\rc" << false << "" << u8"a\u200B<br>b<br>c";
    // The space in the title is percent-encoded in the href while the link text keeps "[[A B]]". A
    // non-empty accent adds an inline color style, and with neither jump nor accent the reference
    // is plain escaped text.
    QTest::newRow("reference as link")
        << "[[A B]]" << true << "#ff8800"
        << R"(<a href="card:A%20B" style="color: #ff8800">[[A B]]</a>)";
    QTest::newRow("reference as link without accent") << "[[A]]" << true << ""
                                                      << R"(<a href="card:A">[[A]]</a>)";
    QTest::newRow("reference without jump") << "[[A]]" << false << "#ff8800"
                                            << R"(<span style="color: #ff8800">[[A]]</span>)";
    QTest::newRow("reference without jump or accent") << "[[A]]" << false << ""
                                                      << "[[A]]";
    QTest::newRow("typeset formula") << "x $$y$$" << false << ""
                                     << R"(x <img src="latex:inline:y">)";
    // A failed formula loses its dollars and its content is escaped.
    QTest::newRow("formula that fails") << "$$<\\bad>$$" << false << ""
                                        << "&lt;\\bad&gt;";
}

void TestRichTextHtml::producesHtml() {
    QFETCH(QString, source);
    QFETCH(bool, withJump);
    QFETCH(QString, accent);
    QFETCH(QString, body);

    RichTextOptions options;
    options.withJump = withJump;
    options.renderLatex = true;
    options.typeset = test::fakeTypesetter();
    RichTextHtmlOptions htmlOptions;
    htmlOptions.accentColor = accent;
    const QString html = toRichTextHtml(TextCompiler(source).buildRichText(options), htmlOptions);
    QCOMPARE(html, "<span style=\"white-space: pre-wrap\">" + body + "</span>");
}

void TestRichTextHtml::cardLinksRoundTrip_data() {
    QTest::addColumn<QString>("title");

    QTest::newRow("blank") << "Card A";
    QTest::newRow("chinese") << u8"灵卡 笔记";
    QTest::newRow("url characters") << "a/b?c#d%e&f=\"g\"";
    QTest::newRow("empty") << "";
    QTest::newRow("leading BOM") << QString(QChar(0xFEFF)) + "x";
}

void TestRichTextHtml::cardLinksRoundTrip() {
    QFETCH(QString, title);

    const QString link = cardLink(title);
    // The link must start with "card:" and contain no double quote or space.
    QVERIFY(link.startsWith(QLatin1String("card:")));
    // Safe inside a quoted attribute and as a URL.
    QVERIFY(!link.contains(QLatin1Char('"')) && !link.contains(QLatin1Char(' ')));
    // titleFromCardLink must return exactly the title that cardLink encoded, including an empty
    // title or one with a leading BOM.
    QCOMPARE(titleFromCardLink(link), std::optional<QString>(title));
}

void TestRichTextHtml::rejectsOtherLinks() {
    // A link without the card: scheme yields no title.
    QCOMPARE(titleFromCardLink(QStringLiteral("https://example.org")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestRichTextHtml)
#include "tst_RichTextHtml.moc"
