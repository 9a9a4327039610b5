/*
 * Tests MetaCard's derived link lists, its title-keyed set operations over lists of link cards,
 * and the breadth-first descendantsWithSelf walk. The helpers in the anonymous namespace build
 * link cards from compact "id:Title" text and turn results back into that text or into id lists,
 * so each data row gives its inputs and expected outputs as short strings. Each *_data function
 * feeds rows to the slot of the same name through QFETCH and QTEST. The set-operation rows show
 * that titles, not ids, decide equality and that the first occurrence wins. One slot times the set
 * operations on 100,000 cards.
 */
#include "core/model/MetaCard.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace lumidex;

namespace {

// "a:P b:Q" → link cards with ids a, b and titles P, Q.
QList<MetaCard> cards(const QString& text) {
    // Splitting with SkipEmptyParts turns "" into an empty list, and each item must contain a
    // colon so that parts[1] exists.
    QList<MetaCard> result;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        result.append(MetaCard({.id = parts[0], .title = parts[1]}));
    }
    return result;
}

// Inverse of cards(): an empty list gives "", which matches the empty expected columns.
QString describe(const QList<MetaCard>& list) {
    QStringList items;
    for (const MetaCard& card : list)
        items << card.id() + QLatin1Char(':') + card.title();
    return items.join(QLatin1Char(' '));
}

// An empty string becomes an empty list, which lets rows place empty lists among non-empty ones.
QList<QList<MetaCard>> listsOf(const QStringList& texts) {
    QList<QList<MetaCard>> lists;
    for (const QString& text : texts)
        lists.append(cards(text));
    return lists;
}

// A full card as the shared list holds it: id, title and child/link ids.
MetaCard node(const QString& id, const QStringList& children, const QStringList& references = {},
              const QStringList& referenced = {}) {
    // Link entries get the id upper-cased as title, e.g. "b" gives B; the walk only looks at their
    // ids.
    auto links = [](const QStringList& ids) {
        QList<MetaCard> list;
        for (const QString& linkId : ids)
            list.append(MetaCard({.id = linkId, .title = linkId.toUpper()}));
        return list;
    };
    return MetaCard({.id = id,
                     .title = id.toUpper(),
                     .references = links(references),
                     .referenced = links(referenced),
                     .to = links(children)});
}

// Keeps the list order, because the tests compare the walk's visiting order.
QStringList idsOf(const QList<MetaCard>& list) {
    QStringList ids;
    for (const MetaCard& card : list)
        ids << card.id();
    return ids;
}

} // namespace

class TestCardLinks : public QObject {
    Q_OBJECT

private slots:
    void derivedLists_data();
    void derivedLists();
    void unionOf_data();
    void unionOf();
    void intersectOf_data();
    void intersectOf();
    void differenceOf_data();
    void differenceOf();
    void setOperationsScaleLinearly();
    void descendantsWithSelf_data();
    void descendantsWithSelf();
    void descendantsUseIndexedVersions();
};

// The first four columns are the card's link lists; the other five are the expected derived lists
// in describe() form.
void TestCardLinks::derivedLists_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("references");
    QTest::addColumn<QString>("referenced");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("toDeduped");
    QTest::addColumn<QString>("toDuped");
    QTest::addColumn<QString>("referencedDeduped");
    QTest::addColumn<QString>("referencedDuped");
    QTest::addColumn<QString>("toWithoutFrom");

    // c1 shares title P with parent p, so it is the only duplicated child; s1 and s2 share title S
    // with each other but both stay, because only titles from parents and references are removed.
    QTest::newRow("children overlap parents") << "p:P q:Q"
                                              << "r:R"
                                              << ""
                                              << "c1:P s1:S s2:S"
                                              << "s1:S s2:S"
                                              << "c1:P"
                                              << ""
                                              << ""
                                              << "s1:S s2:S";
    // r is both child and reference: toDeduped drops it, but toWithoutFrom keeps it because it
    // subtracts parent titles only.
    QTest::newRow("child that is a reference") << ""
                                               << "r:R"
                                               << ""
                                               << "r:R s:S"
                                               << "s:S"
                                               << "r:R"
                                               << ""
                                               << ""
                                               << "r:R s:S";
    // Backlinks whose titles match a parent (P), a child (C) or a reference (R) count as
    // duplicates, which leaves only b2 as new.
    QTest::newRow("backlinks") << "p:P"
                               << "r:R"
                               << "b1:P b2:B b3:C b4:R"
                               << "c:C"
                               << "c:C"
                               << ""
                               << "b2:B"
                               << "b1:P b3:C b4:R"
                               << "c:C";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestCardLinks::derivedLists() {
    QFETCH(QString, from);
    QFETCH(QString, references);
    QFETCH(QString, referenced);
    QFETCH(QString, to);

    // Only the four link lists are set; the derived lists are computed from these alone.
    const MetaCard card({.from = cards(from),
                         .references = cards(references),
                         .referenced = cards(referenced),
                         .to = cards(to)});
    QTEST(describe(card.toDeduped()), "toDeduped");
    QTEST(describe(card.toDuped()), "toDuped");
    QTEST(describe(card.referencedDeduped()), "referencedDeduped");
    QTEST(describe(card.referencedDuped()), "referencedDuped");
    QTEST(describe(card.toWithoutFrom()), "toWithoutFrom");
}

void TestCardLinks::unionOf_data() {
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("expected");

    // a2:A is dropped because title A was already seen, and the result keeps first-appearance
    // order.
    QTest::newRow("two lists") << QStringList{"a:A b:B", "c:C a2:A"} << "a:A b:B c:C";
    QTest::newRow("same title other id keeps first") << QStringList{"x:T", "y:T"} << "x:T";
    QTest::newRow("three lists") << QStringList{"a:A", "b:B a:A", "c:C b:B"} << "a:A b:B c:C";
    QTest::newRow("duplicates in first list") << QStringList{"a:A a2:A", ""} << "a:A";
    QTest::newRow("duplicates in later list") << QStringList{"", "b:B b2:B"} << "b:B";
    // With a single list, its duplicates come back untouched, unlike rows 151 and 152 where two
    // lists are merged.
    QTest::newRow("single list is returned as given") << QStringList{"a:A a2:A"} << "a:A a2:A";
    QTest::newRow("no lists") << QStringList{} << "";
}

void TestCardLinks::unionOf() {
    QFETCH(QStringList, lists);
    QTEST(describe(MetaCard::unionOf(listsOf(lists))), "expected");
}

void TestCardLinks::intersectOf_data() {
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("expected");

    // Items of the first list survive when their title appears in every later list, and they keep
    // the first list's ids and order: c:C rather than c2:C.
    QTest::newRow("two lists keep first list order")
        << QStringList{"a:A b:B c:C", "c2:C a2:A"} << "a:A c:C";
    // x:A matches title A, so both a:A and a2:A from the running result remain.
    QTest::newRow("duplicates in running result stay")
        << QStringList{"a:A a2:A b:B", "x:A"} << "a:A a2:A";
    QTest::newRow("three lists") << QStringList{"a:A b:B c:C", "b:B c:C", "c:C"} << "c:C";
    QTest::newRow("disjoint") << QStringList{"a:A", "b:B"} << "";
    QTest::newRow("by title not id") << QStringList{"a:A", "a:Z"} << "";
    QTest::newRow("single list") << QStringList{"a:A a2:A"} << "a:A a2:A";
    QTest::newRow("no lists") << QStringList{} << "";
}

void TestCardLinks::intersectOf() {
    QFETCH(QStringList, lists);
    QTEST(describe(MetaCard::intersectOf(listsOf(lists))), "expected");
}

void TestCardLinks::differenceOf_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("expected");

    // An item is removed when its title occurs in any of the other lists; ids play no part, as the
    // next rows show.
    QTest::newRow("removes titles of every other list")
        << "a:A b:B c:C d:D" << QStringList{"x:B", "y:D"} << "a:A c:C";
    QTest::newRow("duplicates stay") << "s1:S s2:S p:P" << QStringList{"q:P"} << "s1:S s2:S";
    QTest::newRow("same title other id") << "a:T" << QStringList{"b:T"} << "";
    QTest::newRow("same id other title") << "a:T" << QStringList{"a:U"} << "a:T";
    QTest::newRow("no others") << "a:A b:B" << QStringList{} << "a:A b:B";
    QTest::newRow("empty list") << "" << QStringList{"a:A"} << "";
}

void TestCardLinks::differenceOf() {
    QFETCH(QString, list);
    QFETCH(QStringList, others);
    QTEST(describe(MetaCard::differenceOf(cards(list), listsOf(others))), "expected");
}

void TestCardLinks::setOperationsScaleLinearly() {
    // Quadratic set operations over lists of this size would take minutes.
    const int n = 100000;
    // evens holds every second card of all, e.g. with n = 100000 there are 50,000 evens.
    QList<MetaCard> evens, all;
    for (int i = 0; i < n; ++i) {
        const MetaCard card({.id = QString::number(i), .title = QStringLiteral("T%1").arg(i)});
        all.append(card);
        if (i % 2 == 0)
            evens.append(card);
    }
    QElapsedTimer timer;
    timer.start();
    // Each even card is already in all, so the union keeps all n titles once; intersecting and
    // subtracting evens each leave n / 2.
    QCOMPARE(MetaCard::unionOf({evens, all}).size(), n);
    QCOMPARE(MetaCard::intersectOf({all, evens}).size(), n / 2);
    QCOMPARE(MetaCard::differenceOf(all, {evens}).size(), n / 2);
    // The limit is 20,000 ms, and the failure message shows the measured time.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void TestCardLinks::descendantsWithSelf_data() {
    QTest::addColumn<QList<MetaCard>>("all");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("withReferences");
    QTest::addColumn<QStringList>("expected");

    const QList<MetaCard> cycle{node("a", {"b"}), node("b", {"a"})};
    // Each card is listed once even though the links loop back to the start, which always comes
    // first.
    QTest::newRow("cycle") << cycle << "a" << false << QStringList{"a", "b"};
    QTest::newRow("cycle from other end") << cycle << "b" << false << QStringList{"b", "a"};
    QTest::newRow("self loop") << QList<MetaCard>{node("a", {"a"})} << "a" << false
                               << QStringList{"a"};

    // a → b, c; b → d; c → d, e; d → a: breadth first, each once.
    const QList<MetaCard> diamond{node("a", {"b", "c"}), node("b", {"d"}), node("c", {"d", "e"}),
                                  node("d", {"a"}), node("e", {})};
    QTest::newRow("breadth first")
        << diamond << "a" << false << QStringList{"a", "b", "c", "d", "e"};
    // From c, the walk visits its children d and e, then d's child a, then a's child b; c and d
    // are already listed when reached again.
    QTest::newRow("from the middle")
        << diamond << "c" << false << QStringList{"c", "d", "e", "a", "b"};

    // Child ids with no card in the list are skipped rather than failing.
    QTest::newRow("unknown ids skipped")
        << QList<MetaCard>{node("a", {"ghost", "b"}), node("b", {"ghost2"})} << "a" << false
        << QStringList{"a", "b"};
    // The start itself must be found in the list, otherwise nothing is returned.
    QTest::newRow("start not in list")
        << QList<MetaCard>{node("b", {})} << "a" << false << QStringList{};

    // a → b; a references r; b is referenced by s; r references x (not followed);
    // b references a (already listed).
    const QList<MetaCard> linked{node("a", {"b"}, {"r"}), node("b", {}, {"a", "ghost"}, {"s"}),
                                 node("r", {"x"}, {"x"}), node("s", {}), node("x", {})};
    QTest::newRow("without references") << linked << "a" << false << QStringList{"a", "b"};
    // The result adds a's reference r and b's backlink s. b's reference a is already listed and
    // ghost is unknown. Cards reached only through references or backlinks are not expanded, so x
    // stays out.
    QTest::newRow("with references") << linked << "a" << true << QStringList{"a", "b", "r", "s"};
    QTest::newRow("references then backlinks, each once")
        << QList<MetaCard>{node("a", {}, {"r", "q"}, {"q", "b"}), node("r", {}), node("q", {}),
                           node("b", {})}
        << "a" << true << QStringList{"a", "r", "q", "b"};
}

void TestCardLinks::descendantsWithSelf() {
    QFETCH(QList<MetaCard>, all);
    QFETCH(QString, start);
    QFETCH(bool, withReferences);
    QFETCH(QStringList, expected);

    // self carries only an id and a title; its links come from the card with the same id in all.
    const MetaCard self({.id = start, .title = start.toUpper()});
    QCOMPARE(idsOf(self.descendantsWithSelf(all, withReferences)), expected);
}

void TestCardLinks::descendantsUseIndexedVersions() {
    // The walk follows the listed cards, not the (possibly stale) card it starts from,
    // and a later card with the same id replaces an earlier one.
    const MetaCard stale = node("a", {"old"});
    // Two entries have id a: the later one, with child b, wins, so "old" is never reached.
    const QList<MetaCard> all{node("a", {"old"}), node("old", {}), node("b", {}), node("a", {"b"})};
    const QList<MetaCard> result = stale.descendantsWithSelf(all, false);
    QCOMPARE(idsOf(result), (QStringList{"a", "b"}));
    // The first result is the indexed card itself (the last entry of all), not the stale starting
    // card.
    QCOMPARE(result.front(), all.back());
}

// No QApplication is created, since these tests need no event loop.
QTEST_APPLESS_MAIN(TestCardLinks)
#include "tst_card_links.moc"
