/*
 * Tests MetaCard::match, given either a word list or a reusable WordMatcher, which rates a card as
 * miss, contentOnly, titleAndContent or titleOnly. The table rows pin down the rule: words are
 * literal and case-insensitive through single-unit folding, they are scanned left to right without
 * overlap in the title and then in the content, and each word counts once found. A randomized test
 * checks match against referenceMatch, a regular-expression statement of the same rule.
 * Per-character rows cover WordMatcher::fold.
 */
#include "core/model/MetaCard.h"
#include "core/model/WordMatcher.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace lumidex;

namespace {

// The matching rule spelled out with a regular expression, for comparison:
// alternate the escaped words, scan title then content, remove matched words.
MatchType referenceMatch(const QStringList& words, const QString& title, const QString& content) {
    QStringList alternatives;
    for (const QString& word : words)
        alternatives << QRegularExpression::escape(word);
    const QRegularExpression pattern(alternatives.join(QLatin1Char('|')),
                                     QRegularExpression::CaseInsensitiveOption);
    // Each match removes every remaining word equal to it ignoring case, so repeated words and
    // case variants go together.
    QStringList remaining = words;
    const qsizetype n = remaining.size();
    auto scan = [&](const QString& text) {
        QRegularExpressionMatchIterator it = pattern.globalMatch(text);
        while (it.hasNext()) {
            const QString matched = it.next().captured();
            remaining.removeIf([&](const QString& word) {
                return word.compare(matched, Qt::CaseInsensitive) == 0;
            });
        }
    };
    // When the title alone matches every word, the content is never scanned.
    scan(title);
    if (remaining.isEmpty())
        return MatchType::titleOnly;
    // Example: words ab and cd with title "xxAByy" removes ab here, and content "cd" then removes
    // cd, giving titleAndContent.
    const bool titleMatched = remaining.size() < n;
    scan(content);
    if (!remaining.isEmpty())
        return MatchType::miss;
    return titleMatched ? MatchType::titleAndContent : MatchType::contentOnly;
}

QString randomText(QRandomGenerator& random, const QString& alphabet, int maxLength) {
    // bounded() excludes its bound, so the length runs from 0 to maxLength inclusive.
    const int length = random.bounded(maxLength + 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[random.bounded(int(alphabet.size()))];
    return text;
}

} // namespace

class TestCardMatching : public QObject {
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void matcherIsReusableAcrossCards();
    void agreesWithRegularExpressionRule();
    void fold_data();
    void fold();
    void matchTypeOrderRanksTitleMatchesFirst();
};

void TestCardMatching::match_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<MatchType>("expected");

    const QStringList abcd{"ab", "cd"};
    QTest::newRow("some in title, rest in content") << abcd << "xxAByy"
                                                    << "cd" << MatchType::titleAndContent;
    QTest::newRow("all in title") << abcd << "AB CD"
                                  << "" << MatchType::titleOnly;
    QTest::newRow("all in title, content not read") << abcd << "ab cd"
                                                    << "ab cd" << MatchType::titleOnly;
    QTest::newRow("all in content") << abcd << ""
                                    << "ab cd" << MatchType::contentOnly;
    QTest::newRow("one word missing") << abcd << "ab"
                                      << "" << MatchType::miss;
    QTest::newRow("content across lines") << abcd << ""
                                          << "x ab\n\ncd" << MatchType::contentOnly;
    QTest::newRow("inside longer words") << abcd << ""
                                         << "xabx ycdy" << MatchType::contentOnly;

    // The plus signs are literal and case folding lets c++ match C++.
    QTest::newRow("c++ is literal") << QStringList{"c++"} << "C++ notes"
                                    << "" << MatchType::titleOnly;
    QTest::newRow("c++ needs both plus signs") << QStringList{"c++"} << "C+ notes"
                                               << "" << MatchType::miss;
    QTest::newRow("dot is literal") << QStringList{"a.c"} << "abc"
                                    << "" << MatchType::miss;
    QTest::newRow("brackets and star") << QStringList{"(x", "*"} << "f(x"
                                       << "a * b" << MatchType::titleAndContent;
    QTest::newRow("backslash and bar") << QStringList{"\\d", "a|b"} << "\\d a|b"
                                       << "" << MatchType::titleOnly;

    // Non-overlapping scan: a match consumes text that another word needed.
    QTest::newRow("overlap hides later word") << QStringList{"abc", "bcd"} << "abcd"
                                              << "" << MatchType::miss;
    QTest::newRow("overlap found in content") << QStringList{"abc", "bcd"} << "abcd"
                                              << "bcd" << MatchType::titleAndContent;
    // At one position the earlier word wins, so a longer word after its prefix never matches.
    QTest::newRow("earlier prefix wins") << QStringList{"ab", "abc"} << "abc abc"
                                         << "abc" << MatchType::miss;
    QTest::newRow("longer word first") << QStringList{"abc", "ab"} << "abc ab"
                                       << "" << MatchType::titleOnly;
    // In "abc", ab matches at 0 and consumes the b that bc needed, so bc has to come from the
    // content.
    QTest::newRow("leftmost match wins") << QStringList{"bc", "ab"} << "abc"
                                         << "bc" << MatchType::titleAndContent;

    QTest::newRow("repeated word") << QStringList{"ab", "ab"} << "xaby"
                                   << "" << MatchType::titleOnly;
    // "aB" removes both ab and AB at once; cd is left for the content.
    QTest::newRow("words equal ignoring case go together") << QStringList{"ab", "AB", "cd"} << "aB"
                                                           << "Cd" << MatchType::titleAndContent;

    QTest::newRow("accented letters fold") << QStringList{"é", "straße"} << "ÉTÉ"
                                           << "Straße" << MatchType::titleAndContent;
    // ß has no single-unit upper case, so it never equals SS.
    QTest::newRow("no multi-letter folding") << QStringList{"straße"} << "STRASSE"
                                             << "" << MatchType::miss;
    QTest::newRow("long s is not s") << QStringList{"s"} << "ſ"
                                     << "" << MatchType::miss;
    QTest::newRow("kelvin sign is not k") << QStringList{"k"} << "\u212A"
                                          << "" << MatchType::miss;
    QTest::newRow("dotless i is not I") << QStringList{"ı"} << "I"
                                        << "" << MatchType::miss;
    // σ and ς both fold to Σ, so the upper-case title already matches and the content is not
    // needed.
    QTest::newRow("final sigma") << QStringList{"σ"} << "ΛΌΓΟΣ"
                                 << "λόγος" << MatchType::titleOnly;
    QTest::newRow("final sigma in content") << QStringList{"σ"} << ""
                                            << "λόγος" << MatchType::contentOnly;
    QTest::newRow("cjk") << QStringList{"卡片", "笔记"} << "我的卡片"
                         << "读书笔记" << MatchType::titleAndContent;
    QTest::newRow("emoji") << QStringList{"😀"} << "x😀"
                           << "" << MatchType::titleOnly;

    QTest::newRow("empty title and content") << abcd << ""
                                             << "" << MatchType::miss;
    // With no words, nothing remains after the title, which counts as titleOnly.
    QTest::newRow("no words") << QStringList{} << ""
                              << "" << MatchType::titleOnly;
    // An empty word matches everywhere and, standing first, hides the words after it.
    QTest::newRow("empty word first") << QStringList{"", "x"} << "x"
                                      << "x" << MatchType::miss;
    // x matches at 0 and the empty word then matches at the end, so the title clears both words.
    QTest::newRow("empty word last") << QStringList{"x", ""} << "x"
                                     << "" << MatchType::titleOnly;
}

void TestCardMatching::match() {
    QFETCH(QStringList, words);
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(MatchType, expected);

    const MetaCard card({.title = title, .content = content});
    QCOMPARE(card.match(words), expected);
    // Both entry points must give the same result for every row.
    QCOMPARE(card.match(WordMatcher(words)), expected);
}

void TestCardMatching::matcherIsReusableAcrossCards() {
    // One matcher is applied to five cards, and its word list is checked afterwards to show it was
    // not consumed.
    const WordMatcher matcher({"ab", "cd"});
    const QList<MetaCard> cards{
        MetaCard({.title = "ab cd"}),
        MetaCard({.title = "ab", .content = "cd"}),
        MetaCard({.title = "x", .content = "cd ab"}),
        MetaCard({.title = "ab"}),
        MetaCard({.title = "AB CD"}),
    };
    const QList<MatchType> expected{MatchType::titleOnly, MatchType::titleAndContent,
                                    MatchType::contentOnly, MatchType::miss, MatchType::titleOnly};
    for (qsizetype i = 0; i < cards.size(); ++i)
        QCOMPARE(cards[i].match(matcher), expected[i]);
    QCOMPARE(matcher.words(), QStringList({"ab", "cd"}));
}

void TestCardMatching::agreesWithRegularExpressionRule() {
    // Small alphabets make overlaps, shared prefixes and repeated words common.
    // Letters are limited to those whose case folding PCRE and the matcher share.
    const QString alphabet = QStringLiteral("abAB+.(é É\n");
    // The fixed seed makes every round repeat the same inputs.
    QRandomGenerator random(20240506);
    int counts[4] = {};
    for (int round = 0; round < 20000; ++round) {
        QStringList words;
        const int wordCount = 1 + random.bounded(4);
        for (int i = 0; i < wordCount; ++i) {
            QString word;
            // Empty words are drawn again.
            while (word.isEmpty())
                word = randomText(random, alphabet, 3);
            words << word;
        }
        const QString title = randomText(random, alphabet, 8);
        const QString content = randomText(random, alphabet, 16);
        const MatchType expected = referenceMatch(words, title, content);
        const MatchType actual = MetaCard({.title = title, .content = content}).match(words);
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("words %1 title \"%2\" content \"%3\": %4, want %5")
                                 .arg(words.join(QLatin1String("/")), title, content,
                                      toText(actual), toText(expected))));
        }
        // counts is indexed by the enum's numeric value, which the ordering test checks starts at
        // miss = 0.
        ++counts[int(actual)];
    }
    // Every outcome occurred, so the comparison covered each branch.
    for (int count : counts)
        QVERIFY(count > 100);
}

// Folding maps a unit to its upper case, but ß, ſ and ı stay themselves, so they never equal ss, s
// or I.
void TestCardMatching::fold_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("folded");

    QTest::newRow("ascii lower") << "a"
                                 << "A";
    QTest::newRow("ascii upper") << "Z"
                                 << "Z";
    QTest::newRow("digit") << "7"
                           << "7";
    QTest::newRow("latin-1") << "é"
                             << "É";
    QTest::newRow("sharp s has no single upper case") << "ß"
                                                      << "ß";
    QTest::newRow("long s stays") << "ſ"
                                  << "ſ";
    QTest::newRow("dotless i stays") << "ı"
                                     << "ı";
    QTest::newRow("final sigma") << "ς"
                                 << "Σ";
    QTest::newRow("cyrillic") << "ж"
                              << "Ж";
    QTest::newRow("cjk") << "卡"
                         << "卡";
}

void TestCardMatching::fold() {
    QFETCH(QString, unit);
    QFETCH(QString, folded);
    // Only the first UTF-16 unit of each row is folded.
    QCOMPARE(QString(QChar(WordMatcher::fold(unit.front().unicode()))), folded);
}

// Ranking by numeric value puts miss lowest and title-only matches highest.
void TestCardMatching::matchTypeOrderRanksTitleMatchesFirst() {
    QVERIFY(int(MatchType::miss) == 0);
    QVERIFY(int(MatchType::contentOnly) < int(MatchType::titleAndContent));
    QVERIFY(int(MatchType::titleAndContent) < int(MatchType::titleOnly));
}

QTEST_APPLESS_MAIN(TestCardMatching)
#include "tst_card_matching.moc"
