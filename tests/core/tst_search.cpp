/*
 * Exercises card search through QtTest: query classification, matching and ranking of cards for
 * one word and for several, the merged tag-and-card search, cutting text into plain and hit
 * segments for highlighting, and the saved search history. Tests that need a database build cards
 * through CardFixture and wait on the asynchronous calls with await, often running a search twice,
 * with an empty card list and with every card, to check both give the same answer. Ranking and
 * highlighting functions get in-memory cards or plain strings. Data-driven cases pair a slot
 * ending in _data, which declares columns and rows, with a slot that reads each row back through
 * QFETCH.
 */
#include "support/CardFixture.h"

#include "core/repositories/MetaCardRepository.h"
#include "core/search/HitSegments.h"
#include "core/search/Search.h"
#include "core/search/SearchHistory.h"

#include <QtTest>

// Registers HitSegment with Qt's meta-type system so lists of segments can be QTest column values
// and be compared with QCOMPARE.
Q_DECLARE_METATYPE(lumidex::HitSegment)

using namespace lumidex;
using namespace lumidex::test;

namespace {

using Segments = QList<HitSegment>;
// Shorthands for expected segments: plain is unhighlighted text, hit is a matched piece; both keep
// the given text exactly, empty strings included.
HitSegment plain(const QString& text) { return {SegmentKind::plain, text}; }
HitSegment hit(const QString& text) { return {SegmentKind::hit, text}; }

// Builds an unsaved card whose update time is that many minutes past ten on one fixed day, so
// ranking cases can express recency by the number alone: minute 9 is newer than minute 5.
MetaCard memoryCard(const QString& title, const QString& content, int minute) {
    return MetaCard(MetaCard::Init{.title = title,
                                   .content = content,
                                   .updatedAt = QDateTime(QDate(2024, 1, 1), QTime(10, minute))});
}

// Reads every stored card inside a session run by the fixture, giving the full list that some
// cases pass as the shared card list.
MetaCardList allCards(CardFixture& f) {
    return f.t.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); });
}

}  // namespace

// Qt runs each private slot as a case; a slot named X_data supplies the rows for slot X.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    // The rows expect several words only when a space follows non-blank text: leading blanks are
    // ignored, one trailing space already counts, and a tab does not separate words.
    void multiQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("multi");
        QTest::newRow("one word") << "word" << false;
        QTest::newRow("leading blanks") << "   word" << false;
        QTest::newRow("trailing blank") << "word " << true;
        QTest::newRow("two words") << "a b" << true;
        QTest::newRow("tab between") << "a\tb" << false;
        QTest::newRow("empty") << "" << false;
    }
    void multiQuery() {
        QFETCH(QString, query);
        QFETCH(bool, multi);
        QCOMPARE(isMultiQuery(query), multi);
    }

    // Four cards mention rust in some case and one does not. The expected order puts title matches
    // before content matches and, within each group, the newer first: rusty (minute 2) before Rust
    // notes (minute 0), then misc (minute 1) before other (minute 0). The leading blanks in the
    // query must not make it a multi-word search.
    void oneWordGroupsTitleMatchesFirst() {
        CardFixture f;
        const MetaCard oldTitle = f.card(QStringLiteral("Rust notes"));
        const MetaCard oldContent = f.card(QStringLiteral("other"), QStringLiteral("about rust"));
        const MetaCard newContent = f.card(QStringLiteral("misc"), QStringLiteral("RUST again"));
        const MetaCard newTitle = f.card(QStringLiteral("rusty"));
        const MetaCard unrelated = f.card(QStringLiteral("unrelated"));
        // Three saves a minute apart.
        const auto at = [](int minute) { return QDateTime(QDate(2024, 1, 1), QTime(10, minute)); };
        // The title match and the content match share minute 0, so only the title-before-content
        // rule can order them.
        for (const MetaCard& card : {oldTitle, oldContent})
            f.setUpdatedAt(card, at(0));
        f.setUpdatedAt(newContent, at(1));
        for (const MetaCard& card : {newTitle, unrelated})
            f.setUpdatedAt(card, at(2));

        const QStringList expected{QStringLiteral("rusty"), QStringLiteral("Rust notes"),
                                   QStringLiteral("misc"), QStringLiteral("other")};
        // Searching with an empty list and with every card must give the same titles in the same
        // order.
        for (const MetaCardList& list : {MetaCardList(), allCards(f)})
            QCOMPARE(titlesOf(await(searchCards(f.db(), QStringLiteral("  Rust"), list))),
                     expected);
    }

    // One word is matched like several: literal text, every case folded, not
    // only ASCII; the database's wildcards are plain characters.
    void oneWordMatchesLiterallyWithoutCase_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // The Über rows expect the title match first, then the notes card, whose hit lies on the
        // second line of its content.
        QTest::newRow("umlaut typed exactly") << "Über" << QStringList{"Über alles", "notes"};
        QTest::newRow("umlaut lower") << "über" << QStringList{"Über alles", "notes"};
        QTest::newRow("umlaut upper") << "ÜBER" << QStringList{"Über alles", "notes"};
        QTest::newRow("Greek") << "σοφία" << QStringList{"ΣΟΦΊΑ"};
        QTest::newRow("dotted capital I") << "İstanbul" << QStringList{"İstanbul trip"};
        // The near-misses 500 off and axb must stay unmatched, so neither % nor _ acts as a
        // wildcard.
        QTest::newRow("percent is literal") << "50%" << QStringList{"50% off"};
        QTest::newRow("percent alone") << "%" << QStringList{"50% off"};
        QTest::newRow("underscore is literal") << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash is literal") << "c:\\x" << QStringList{"path"};
        QTest::newRow("emoji") << "🎉" << QStringList{"party 🎉"};
        // The Kelvin sign row expects no card although the party card's content holds a k, and
        // ueber must not match über.
        QTest::newRow("Kelvin sign is not k") << "\u212A" << QStringList();
        QTest::newRow("no match") << "ueber" << QStringList();
    }
    void oneWordMatchesLiterallyWithoutCase() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        CardFixture f;
        // Only notes and path can match through their content; every other row expects a title
        // match.
        f.card(QStringLiteral("notes"), QStringLiteral("ganz\nüber den Berg"));
        f.card(QStringLiteral("ΣΟΦΊΑ"));
        f.card(QStringLiteral("İstanbul trip"));
        f.card(QStringLiteral("50% off"));
        f.card(QStringLiteral("500 off"));
        f.card(QStringLiteral("a_b"));
        f.card(QStringLiteral("axb"));
        f.card(QStringLiteral("path"), QStringLiteral("at c:\\x today"));
        f.card(QStringLiteral("Über alles"));
        f.card(QStringLiteral("party 🎉"), QStringLiteral("kilo"));
        QCOMPARE(titlesOf(await(searchCards(f.db(), query, MetaCardList()))), found);
        // Over the shared list the same cards are found in the same order.
        QCOMPARE(titlesOf(await(searchCards(f.db(), query, allCards(f)))), found);
        // The whole search runs the same way for a single word.
        QStringList titles;
        // search also yields tag items, which carry no card; only card items are collected.
        for (const SearchItem& item : await(search(f.db(), query, MetaCardList())))
            if (item.card)
                titles.append(item.card->title());
        QCOMPARE(titles, found);
    }

    // Rows expect tags only for a single word: a trailing blank or a second word drops them, and
    // an empty query lists every tag but no card.
    void searchOrdersTagsBeforeCards_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("one word") << "plan" << QStringList{"planning"} << QStringList{"plan b"};
        QTest::newRow("word and blank: no tags")
            << "plan " << QStringList() << QStringList{"plan b"};
        QTest::newRow("empty: every tag, no card")
            << "" << QStringList{"planning"} << QStringList();
        QTest::newRow("two words") << "plan b" << QStringList() << QStringList{"plan b"};
    }
    void searchOrdersTagsBeforeCards() {
        QFETCH(QString, query);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, cards);
        CardFixture f;
        // The card carries the tag planning, so plan can match both a tag and a card.
        f.card(QStringLiteral("plan b"), {}, {QStringLiteral("planning")});
        QList<MetaCardList> lists;
        // Collects each list the repository's watch emits; the subscription object stays in scope
        // for the whole case.
        WatchSubscription sub =
            f.repo.watchListAllMetaCards(this, [&](MetaCardList l) { lists.append(l); });
        // Waits, processing events, until the watch has delivered its first list.
        QTRY_COMPARE(lists.size(), 1);

        QStringList foundTags, foundCards;
        for (const SearchItem& item : await(search(f.db(), query, lists.last()))) {
            // Each item holds exactly one of a tag or a card, and a tag seen after any card breaks
            // the tags-first order.
            QVERIFY(item.tag.has_value() != item.card.has_value());
            QVERIFY2(!item.tag || foundCards.isEmpty(), "tags come first");
            if (item.tag)
                foundTags.append(*item.tag);
            else
                foundCards.append(item.card->title());
        }
        QCOMPARE(foundTags, tags);
        QCOMPARE(foundCards, cards);
    }

    // Expected ranking for two words: both in the title first, newest first (minute 2 before
    // minute 1), then words split between title and content, then content only; the card without
    // beta anywhere is left out. Case and the double blank in the query make no difference.
    void multiWordRanksTitleMatchesFirst() {
        const MetaCardList all({
            memoryCard(QStringLiteral("alpha"), QStringLiteral("beta"), 5),          // title+content
            memoryCard(QStringLiteral("x"), QStringLiteral("alpha beta"), 9),        // content only
            memoryCard(QStringLiteral("beta alpha"), QString(), 1),                  // title only
            memoryCard(QStringLiteral("alpha beta again"), QString(), 2),            // title only
            memoryCard(QStringLiteral("alpha"), QStringLiteral("nothing"), 8),       // miss
        });
        QCOMPARE(titlesOf(searchCardsByWords(QStringLiteral("Alpha  BETA"), all)),
                 (QStringList{QStringLiteral("alpha beta again"), QStringLiteral("beta alpha"),
                              QStringLiteral("alpha"), QStringLiteral("x")}));
    }

    void olderTitleMatchStillLeads() {
        // A rank times the update time would let a recent weaker match overtake
        // an old title match; the match type has to decide first.
        MetaCard old = memoryCard(QStringLiteral("alpha beta"), QString(), 0);
        // Moves the title match far back in time, so it is much older than the other card.
        old.setUpdatedAt(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        // The other card splits the words between title and content but is the newer one.
        const MetaCardList all({memoryCard(QStringLiteral("alpha"), QStringLiteral("beta"), 0), old});
        QCOMPARE(titlesOf(searchCardsByWords(QStringLiteral("alpha beta"), all)),
                 (QStringList{QStringLiteral("alpha beta"), QStringLiteral("alpha")}));
    }

    // The second word x always matches the card's title, so each row rests on the first word being
    // found literally in the content; v1x2 fails because the dot is no wildcard, and c++ must
    // match C++ despite case and the plus signs.
    void multiWordTakesSpecialCharactersLiterally_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("parenthesis") << "f( x" << true;
        QTest::newRow("star") << "a* x" << true;
        QTest::newRow("dot") << "v1.2 x" << true;
        QTest::newRow("dot is no wildcard") << "v1x2 x" << false;
        QTest::newRow("c++") << "c++ x" << true;
    }
    void multiWordTakesSpecialCharactersLiterally() {
        QFETCH(QString, query);
        QFETCH(bool, found);
        const MetaCardList all({memoryCard(QStringLiteral("x"),
                                           QStringLiteral("call f(1) with a* at v1.2 in C++"), 0)});
        QCOMPARE(searchCardsByWords(query, all).size(), found ? 1 : 0);
    }

    void hitLines_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("content");
        QTest::addColumn<Segments>("expected");
        QTest::newRow("only the middle line")
            << QStringList{"b"} << "aaa\nxbx\nccc" << Segments{plain("x"), hit("b"), plain("x")};
        QTest::newRow("first and third lines")
            << QStringList{"a", "c"} << "a1\nzz\n2c"
            << Segments{plain(""), hit("a"), plain("1"), plain("\n"), plain("2"), hit("c"),
                        plain("")};
        // Both case forms of ab are hits, with an empty plain piece between them so the
        // alternation holds.
        QTest::newRow("adjacent hits keep the empty part")
            << QStringList{"ab"} << "ABab"
            << Segments{plain(""), hit("AB"), plain(""), hit("ab"), plain("")};
        QTest::newRow("literal special characters")
            << QStringList{"(x)"} << "f(x) y"
            << Segments{plain("f"), hit("(x)"), plain(" y")};
    }
    void hitLines() {
        QFETCH(QStringList, words);
        QFETCH(QString, content);
        QFETCH(Segments, expected);
        // An absent result becomes an empty list so QCOMPARE can report it against the expected
        // segments.
        QCOMPARE(findHitLines(words, content).value_or(Segments{}), expected);
    }

    // Pieces are cut from the original text: a hit is as long as the word,
    // even where lower-casing would change the length ("İ" lower-cases to two
    // units and would shift every later position).
    void highlightsAreSubstringsOfTheSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Segments>("expected");
        QTest::newRow("single after İ")
            << "İİİ see this" << "this" << Segments{plain("İİİ see "), hit("this"), plain("")};
        QTest::newRow("single on İ") << "xİy" << "İ" << Segments{plain("x"), hit("İ"), plain("y")};
        // Hit text comes from the source in its own case: über highlights ÜBER, and Straße stays
        // whole before it.
        QTest::newRow("single, other case")
            << "Straße ÜBER" << "über" << Segments{plain("Straße "), hit("ÜBER"), plain("")};
        // Highlighting several words goes line by line, with a plain newline between the two hit
        // lines, and each hit is cut at its own position after the İ letters.
        QTest::newRow("multi after İ")
            << "İİ ab\nİ cd" << "ab cd"
            << Segments{plain("İİ "), hit("ab"), plain(""), plain("\n"), plain("İ "), hit("cd"),
                        plain("")};
    }
    void highlightsAreSubstringsOfTheSource() {
        QFETCH(QString, source);
        QFETCH(QString, query);
        QFETCH(Segments, expected);
        // The segments joined back must be a piece of the source, or of the source with newlines
        // turned into spaces for one-line output, so no character was altered or shifted.
        const HighlightedText text = highlight(source, query);
        QCOMPARE(text.segments, expected);
        QString joined;
        for (const HitSegment& segment : text.segments)
            joined += segment.text;
        QVERIFY(source.contains(joined) || QString(source).replace('\n', ' ').contains(joined));
    }

    // Two İ before the hit must not move it: the tag mark comes first, then plain İİ, then pro.
    void tagHighlightAfterLengthChangingLetters() {
        QCOMPARE(lumidex::tagHighlight(QStringLiteral("İİpro"), QStringLiteral("PRO")).segments,
                 (Segments{{SegmentKind::tagMark, "# "}, plain("İİ"), hit("pro"), plain("")}));
    }

    // No line contains q, so the optional holds no value at all rather than an empty list.
    void noHitLines() { QVERIFY(!findHitLines({QStringLiteral("q")}, QStringLiteral("a\nb"))); }

    // Context around one hit: with 5 characters after it, 35 of the 100 before are shown; with 30
    // after, only 20. In both rows the whole tail after the hit is kept.
    void singleHighlightContext_data() {
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("before");
        QTest::newRow("5 after: 35 before") << 5 << 35;
        QTest::newRow("30 after: 20 before") << 30 << 20;
    }
    void singleHighlightContext() {
        QFETCH(int, after);
        QFETCH(int, before);
        const QString source = QString(100, QLatin1Char('a')) + QStringLiteral("HIT") +
                               QString(after, QLatin1Char('z'));
        // The blanks around the query must not matter, and hit must find HIT regardless of case.
        const HighlightedText text = singleHighlight(source, QStringLiteral(" hit "));
        QCOMPARE(text.segments.size(), 3);
        QCOMPARE(text.segments[0], plain(QString(before, QLatin1Char('a'))));
        QCOMPARE(text.segments[1], hit(QStringLiteral("HIT")));
        QCOMPARE(text.segments[2].text.size(), after);
        QVERIFY(text.singleLine);
    }

    // With no hit, a one-word query shows the start of the text on one line, its newline turned
    // into a space. A two-word query where only b hits still highlights it and keeps the lines, so
    // singleLine is false.
    void highlightWithoutHitShowsTheStart() {
        const HighlightedText single = highlight(QStringLiteral("a\nb"), QStringLiteral("zz"));
        QCOMPARE(single.segments, Segments{plain(QStringLiteral("a b"))});
        QVERIFY(single.singleLine);
        const HighlightedText multi = highlight(QStringLiteral("a\nb"), QStringLiteral("b c"));
        QCOMPARE(multi.segments, (Segments{plain(""), hit("b"), plain("")}));
        QVERIFY(!multi.singleLine);
    }

    // tagHighlight output starts with a tag mark, cuts pieces in the name's own case, and keeps at
    // most 15 characters before the hit: the 20-character prefix 0123456789abcdefghij loses its
    // first five.
    void tagHighlight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Segments>("expected");
        QTest::newRow("hit") << "my_Project" << "proj"
                             << Segments{{SegmentKind::tagMark, "# "}, plain("my_"), hit("Proj"),
                                         plain("ect")};
        QTest::newRow("long prefix cut to 15")
            << "0123456789abcdefghijXY" << "xy"
            << Segments{{SegmentKind::tagMark, "# "}, plain("56789abcdefghij"), hit("XY"),
                        plain("")};
        // a_b does not occur literally in a-b, so the name comes back as one plain segment with no
        // tag mark.
        QTest::newRow("database wildcard only: plain") << "a-b" << "a_b" << Segments{plain("a-b")};
    }
    void tagHighlight() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(Segments, expected);
        QCOMPARE(lumidex::tagHighlight(name, query).segments, expected);
    }

    // Adding a again moves it to the front without a duplicate. After 25 more queries the
    // newest-first list keeps 20 entries, q24 down to q5, dropping q0 to q4, a and b; the stored
    // text joins them with 19 separators. A blank query leaves the list unchanged, and removing
    // the newest entry makes q23 first.
    void historyKeepsTwentyDistinctEntries() {
        CardFixture f;
        SearchHistory::add(f.store, QStringLiteral("a"));
        SearchHistory::add(f.store, QStringLiteral("b"));
        QCOMPARE(SearchHistory::add(f.store, QStringLiteral("a")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        for (int i = 0; i < 25; ++i)
            SearchHistory::add(f.store, QStringLiteral("q%1").arg(i));
        const QStringList history = SearchHistory::get(f.store);
        QCOMPARE(history.size(), 20);
        QCOMPARE(history.first(), QStringLiteral("q24"));
        QCOMPARE(history.last(), QStringLiteral("q5"));
        QCOMPARE(f.store.readString(QStringLiteral("search_history"))->count(QStringLiteral("|,|")),
                 19);

        QCOMPARE(SearchHistory::add(f.store, QStringLiteral("   ")), history);
        QCOMPARE(SearchHistory::remove(f.store, QStringLiteral("q24")).first(),
                 QStringLiteral("q23"));
    }

    // Entries are trimmed before the duplicate check: foo with a trailing blank or a leading tab
    // counts as foo, and the last add moves foo back ahead of bar. Only the trimmed entries are
    // stored. Case still matters, so Foo becomes a third entry.
    void historyTrimsBeforeRemovingDuplicates() {
        CardFixture f;
        SearchHistory::add(f.store, QStringLiteral("foo"));
        QCOMPARE(SearchHistory::add(f.store, QStringLiteral("foo ")), QStringList{"foo"});
        QCOMPARE(SearchHistory::add(f.store, QStringLiteral(" bar")),
                 (QStringList{QStringLiteral("bar"), QStringLiteral("foo")}));
        QCOMPARE(SearchHistory::add(f.store, QStringLiteral("\tfoo")),
                 (QStringList{QStringLiteral("foo"), QStringLiteral("bar")}));
        QCOMPARE(*f.store.readString(QStringLiteral("search_history")),
                 QStringLiteral("foo|,|bar"));
        // Case still tells entries apart.
        QCOMPARE(SearchHistory::add(f.store, QStringLiteral("Foo")).size(), 3);
    }

    // A store without the key reads as an empty list; text without the separator is a single entry
    // even when it holds a comma; an empty stored string gives no entries rather than one empty
    // entry.
    void historyReadsUnseparatedTextAsOneEntry() {
        CardFixture f;
        QVERIFY(SearchHistory::get(f.store).isEmpty());
        f.store.write(QStringLiteral("search_history"), QStringLiteral("one, entry"));
        QCOMPARE(SearchHistory::get(f.store), QStringList{QStringLiteral("one, entry")});
        f.store.write(QStringLiteral("search_history"), QString());
        QVERIFY(SearchHistory::get(f.store).isEmpty());
    }
};

// Expands to a main that creates a non-GUI application object and runs every test slot of
// TestSearch.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
