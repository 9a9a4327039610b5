// Sorting card lists by each mode and direction, and the seeded shuffle of
// the Surfing view: its order depends only on the seed and the set of cards.
#include "core/browse/CardShuffle.h"
#include "core/browse/CardSorting.h"

#include <QtTest>

using namespace lumidex;

namespace {

// Minutes after a fixed base of 08:00 on one day, so at(30) is 08:30 and a larger argument always
// means a later time.
QDateTime at(int minutes) {
    return QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(minutes * 60);
}

// Only the number of these placeholder cards matters, because the count modes read the lengths of
// the link lists.
QList<MetaCard> links(int count) {
    QList<MetaCard> cards;
    for (int i = 0; i < count; ++i)
        cards.append(MetaCard(MetaCard::Init{.title = QStringLiteral("link %1").arg(i)}));
    return cards;
}

// The id doubles as the title, and the four counts fill four different lists: refs fill
// references, backlinks fill referenced, parents fill from, and children fill to.
MetaCard card(const QString& id, int created, int updated, const QString& content, int refs,
              int backlinks, int parents, int children) {
    return MetaCard(MetaCard::Init{.id = id,
                                   .title = id,
                                   .content = content,
                                   .createdAt = at(created),
                                   .updatedAt = at(updated),
                                   .from = links(parents),
                                   .references = links(refs),
                                   .referenced = links(backlinks),
                                   .to = links(children)});
}

// Each mode has its own order over these four cards, so a comparator that
// reads the wrong field gives a wrong order.
QList<MetaCard> fixture() {
    // Traced for descending updatedAt, C at 40, A at 30, D at 20 and B at 10 give "CADB". No two
    // cards tie in any mode, so each ascending order is the exact reverse.
    return {
        card("A", 1, 30, "aa", 0, 3, 2, 1),
        card("B", 4, 10, "bbbbbbbb", 2, 0, 0, 3),
        card("C", 2, 40, "c", 3, 1, 1, 0),
        card("D", 3, 20, "dddd", 1, 2, 3, 2),
    };
}

// Joins the ids into one string, for example "ABCD" for the fixture, so a whole order is checked
// with a single comparison.
QString order(const QList<MetaCard>& cards) {
    QString ids;
    for (const MetaCard& c : cards)
        ids += c.id();
    return ids;
}

// Makes one card per letter, in the order the letters are given, with the letter as both id and
// title.
QList<MetaCard> lettered(const QString& letters) {
    QList<MetaCard> cards;
    for (QChar letter : letters)
        cards.append(MetaCard(MetaCard::Init{.id = QString(letter), .title = QString(letter)}));
    return cards;
}

} // namespace

class TestCardSorting : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the expected descending order and the name cardSortModeName must return. The
    // ascending order is derived in the test.
    void sortsByEachModeInBothDirections_data() {
        QTest::addColumn<CardSortMode>("mode");
        QTest::addColumn<QString>("descending");
        QTest::addColumn<QString>("name");
        QTest::newRow("updatedAt") << CardSortMode::updatedAt << "CADB"
                                   << "CardSortMode.updatedAt";
        QTest::newRow("contentLength") << CardSortMode::contentLength << "BDAC"
                                       << "CardSortMode.contentLength";
        // linkCount follows references: C has 3, B has 2, D has 1 and A has 0.
        QTest::newRow("linkCount") << CardSortMode::linkCount << "CBDA"
                                   << "CardSortMode.linkCount";
        QTest::newRow("backlinkCount") << CardSortMode::backlinkCount << "ADCB"
                                       << "CardSortMode.backlinkCount";
        // parentCount follows from and childCount follows to, so the same four cards rank
        // differently in these two rows.
        QTest::newRow("parentCount") << CardSortMode::parentCount << "DACB"
                                     << "CardSortMode.parentCount";
        QTest::newRow("childCount") << CardSortMode::childCount << "BDAC"
                                    << "CardSortMode.childCount";
        QTest::newRow("createdAt") << CardSortMode::createdAt << "BDCA"
                                   << "CardSortMode.createdAt";
    }
    void sortsByEachModeInBothDirections() {
        QFETCH(CardSortMode, mode);
        QFETCH(QString, descending);
        QFETCH(QString, name);
        const QList<MetaCard> cards = fixture();
        // A false third argument yields the descending order and true yields the ascending one.
        QCOMPARE(order(sortCards(cards, mode, false)), descending);
        // Reversing the expected string gives the right ascending order only because the fixture
        // has no ties.
        QString ascending = descending;
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(order(sortCards(cards, mode, true)), ascending);
        // The caller's list keeps its order.
        QCOMPARE(order(cards), QStringLiteral("ABCD"));
        QCOMPARE(cardSortModeName(mode), name);
    }

    // Any sort by id would give ABCD or DCBA, so getting DBCA back unchanged shows that no sorting
    // took place in either direction.
    void randomKeepsTheOrderItWasGiven() {
        const QList<MetaCard> cards = lettered("DBCA");
        QCOMPARE(order(sortCards(cards, CardSortMode::random, false)), QStringLiteral("DBCA"));
        QCOMPARE(order(sortCards(cards, CardSortMode::random, true)), QStringLiteral("DBCA"));
        QCOMPARE(cardSortModeName(CardSortMode::random), QStringLiteral("CardSortMode.random"));
    }

    void contentLengthCountsUtf16Units() {
        // "𝔸" is one character and two UTF-16 units.
        const QList<MetaCard> cards{card("X", 0, 0, QStringLiteral("abc"), 0, 0, 0, 0),
                                    card("Y", 0, 0, QStringLiteral("𝔸𝔸"), 0, 0, 0, 0)};
        // "abc" has 3 units and "𝔸𝔸" has 4, so Y comes first in descending order. Counted in
        // characters, Y would have 2 and X would come first.
        QCOMPARE(cardSortKey(cards[1], CardSortMode::contentLength), 4);
        QCOMPARE(order(sortCards(cards, CardSortMode::contentLength, false)), QStringLiteral("YX"));
    }

    void aCardWithoutATimeSortsAsTheEarliest() {
        QList<MetaCard> cards = fixture();
        // Clearing A's update time moves it from second place (30) to last in descending order,
        // behind B at 10.
        cards[0].setUpdatedAt(std::nullopt);
        QCOMPARE(order(sortCards(cards, CardSortMode::updatedAt, false)), QStringLiteral("CDBA"));
        QCOMPARE(order(sortCards(cards, CardSortMode::updatedAt, true)), QStringLiteral("ABDC"));
    }

    void generatorFollowsTheStandardSequence() {
        // The standard fixes the 10,000th output of a default-seeded mt19937.
        std::mt19937 generator;
        // discard(9999) skips the first 9999 outputs, so the next call returns the 10,000th.
        generator.discard(9999);
        QCOMPARE(quint32(generator()), 4123659995u);
    }

    void boundedDrawStaysInRangeAndIsEven() {
        // With a bound of 1 the only possible result is 0, whatever the generator yields.
        std::mt19937 generator(7);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(boundedDraw(generator, 1), 0u);
        // A bound that does not divide 2^32: each result close to a third.
        int counts[3] = {0, 0, 0};
        // 30000 draws over three values expect 10000 each, and the accepted band of 9500 to 10500
        // allows about 5% either way.
        for (int i = 0; i < 30000; ++i) {
            const std::uint32_t value = boundedDraw(generator, 3);
            QVERIFY(value < 3);
            ++counts[value];
        }
        for (int count : counts)
            QVERIFY2(count > 9500 && count < 10500, qPrintable(QString::number(count)));
        // Near 2^32 most draws are rejected and the result still lands in range.
        for (int i = 0; i < 100; ++i)
            QVERIFY(boundedDraw(generator, 0xC0000000u) < 0xC0000000u);
    }

    void shuffleMatchesTheReferenceOrders_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("expected");
        // Worked out with an independent implementation of mt19937 and the same
        // draw: the order users see must not change between builds or platforms.
        QTest::newRow("seed 0") << 0u << "IGHDJBCFAE";
        QTest::newRow("seed 1") << 1u << "AICHGBDEJF";
        QTest::newRow("seed 2") << 2u << "DABHEJCFGI";
    }
    void shuffleMatchesTheReferenceOrders() {
        QFETCH(quint32, seed);
        QFETCH(QString, expected);
        // All three inputs hold the same ten ids, so stableShuffle must reach one order from any
        // arrival order rather than from list positions.
        QCOMPARE(order(stableShuffle(lettered("ABCDEFGHIJ"), seed)), expected);
        // The order the cards arrive in does not matter.
        QCOMPARE(order(stableShuffle(lettered("JIHGFEDCBA"), seed)), expected);
        QCOMPARE(order(stableShuffle(lettered("EDAJBCFGHI"), seed)), expected);
    }

    void shuffleIsAPermutationAndHandlesTinyLists() {
        // An empty list and a single card come back as they are, whatever the seed.
        QCOMPARE(order(stableShuffle({}, 0)), QString());
        QCOMPARE(order(stableShuffle(lettered("Q"), 5)), QStringLiteral("Q"));
        QList<MetaCard> many;
        // The ids are padded to four digits, id0000 to id0499, so all 500 are distinct.
        for (int i = 0; i < 500; ++i)
            many.append(
                MetaCard(MetaCard::Init{.id = QStringLiteral("id%1").arg(i, 4, 10, QChar('0'))}));
        const QList<MetaCard> shuffled = stableShuffle(many, 3);
        QCOMPARE(shuffled.size(), many.size());
        QSet<QString> ids;
        for (const MetaCard& c : shuffled)
            ids.insert(c.id());
        // A set of 500 distinct ids means no card was dropped or repeated.
        QCOMPARE(ids.size(), 500);
        // These two checks catch a shuffle that does nothing or ignores its seed; they are shown
        // to hold for seeds 3 and 4 on these 500 cards.
        QVERIFY(order(shuffled) != order(many));
        QVERIFY(order(stableShuffle(many, 4)) != order(shuffled));
    }
};

// Runs under a QCoreApplication, since no test here needs a GUI.
QTEST_GUILESS_MAIN(TestCardSorting)
#include "tst_card_sorting.moc"
