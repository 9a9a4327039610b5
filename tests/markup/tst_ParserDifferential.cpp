/*
 * Differential test comparing TextParser with the regex reference parser on 30000 random sources
 * drawn from a fixed seed. Each source joins up to 23 pieces from a fixed list, and both parsers'
 * results are dumped as text and compared. On the first mismatch the escaped source is printed and
 * the comparison fails.
 */
#include "support/AstDump.h"
#include "support/RegexReferenceParser.h"

#include "core/markup/TextParser.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace lumidex;

namespace {

// Pieces that exercise every rule: markers, their near misses, blanks that do
// and do not count, line terminators, non-BMP characters.
const QStringList& pieces() {
    // Pieces listed twice are drawn twice as often.
    static const QStringList list = {
        "*",        "*",
        "**",       "***",
        " ",        " ",
        "[",        "[[",
        "]",        "]]",
        "$",        "$$",
        "\n",       "\n",
        "\r",       "a",
        "b",        "xyz",
        u8"中",     u8"😀",
        "\t",       u8"\u3000",
        u8"\u00A0", u8"\u2028",
        u8"\u2029", QString(QChar(0xFEFF)),
        u8"\u200B", "\n* ",
        "  * ",     "* ",
        "**a**",    "*b*",
        "[[c]]",    "$$d$$",
    };
    return list;
}

QString randomSource(QRandomGenerator& random) {
    QString source;
    // bounded(24) gives 0 to 23 pieces, so the empty source is among the cases.
    const int count = int(random.bounded(24));
    for (int i = 0; i < count; ++i)
        source += pieces()[int(random.bounded(qsizetype(pieces().size())))];
    return source;
}

QString escaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

class TestParserDifferential : public QObject {
    Q_OBJECT

private slots:
    void matchesRegexRendition();
};

void TestParserDifferential::matchesRegexRendition() {
    // The fixed seed makes every run draw the same sources, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 30000; ++i) {
        const QString source = randomSource(random);
        const QString actual = test::dumpChildren(*TextParser(source).parse());
        const QString expected = test::RegexReferenceParser(source).parseToDump();
        if (actual != expected) {
            // The source is printed before QCOMPARE, because the failing comparison ends the test.
            qWarning().noquote() << "source:" << escaped(source);
            QCOMPARE(escaped(actual), escaped(expected));
        }
    }
}

QTEST_GUILESS_MAIN(TestParserDifferential)
#include "tst_ParserDifferential.moc"
