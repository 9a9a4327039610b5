// The in-memory search index against the search functions over whole cards,
// and the lean shared list against the full one, through every kind of change.
#include "support/CardFixture.h"
#include "support/ListChanges.h"

#include "core/repositories/MetaCardListRefresh.h"
#include "core/search/CardSearchIndex.h"
#include "core/search/Search.h"
#include "core/search/SearchIndexSlot.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Card ids in result order, so two results can be compared for membership and order while other
// fields are ignored.
QStringList idsOf(const QList<MetaCard>& cards) {
    QStringList ids;
    for (const MetaCard& card : cards)
        ids.append(card.id());
    return ids;
}

// What the search functions give over whole cards, as the whole search
// dispatches a query.
QList<MetaCard> referenceSearch(const QString& query, const MetaCardList& full) {
    // Dispatches on the trimmed query: memory with a trailing or leading blank counts as one word,
    // a  b as several, and a blank-only query trims to empty and goes to the one-word function.
    return query.trimmed().contains(QLatin1Char(' ')) ? searchCardsByWords(query, full)
                                                      : searchCardsByOneWord(query, full);
}

// The first card that differs from the reference (all fields), or empty.
QString differenceOf(const QList<MetaCard>& actual, const QList<MetaCard>& expected) {
    // Ids are compared first, so a wrong or reordered result is reported as ids; then each card is
    // compared in full. An empty string means the lists agree.
    if (idsOf(actual) != idsOf(expected))
        return QStringLiteral("ids %1\n expected %2")
            .arg(idsOf(actual).join(QLatin1Char(' ')), idsOf(expected).join(QLatin1Char(' ')));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i]))
            return QStringLiteral("card %1: %2\n expected %3")
                .arg(i)
                .arg(actual[i].toString(), expected[i].toString());
    }
    return {};
}

// The card as a lean list holds it: the content cut to `cap` units, never
// inside a surrogate pair.
MetaCard cut(const MetaCard& card, int cap) {
    // Content that fits is kept whole. Otherwise the cut lands at cap units, moved back one when
    // the last kept unit is a high surrogate: cap 5 over abcd🙂x keeps abcd, not abcd plus half the
    // emoji. The full length is recorded with the beginning.
    if (card.content().size() <= cap)
        return card;
    qsizetype at = cap;
    if (card.content().at(at - 1).isHighSurrogate())
        --at;
    MetaCard lean = card;
    lean.setContentBeginning(card.content().first(at), card.content().size());
    return lean;
}

// A lean refresh keeping an index, whose queued builds run when asked.
struct IndexedRefresh {
    // Gives the refresh the cap, the shared slot and a scheduler that only queues each index
    // build. refresh is declared after slot and queued, so both already exist when the refresh is
    // constructed from them.
    explicit IndexedRefresh(int cap)
        : refresh(MetaCardListRefresh::Options{cap, slot,
                                               [this](std::function<void(DbSession&)> build) {
                                                   queued.append(std::move(build));
                                               }}) {}

    // Produces the next lean list, then runs the queued builds in the same session, so the index
    // matches that list before any search. The queue is swapped out first; a build queued while
    // these run waits for the next call.
    MetaCardList next(DbSession& s, const ChangeSet& changes) {
        MetaCardList list = refresh.next(s, changes);
        for (const auto& build : std::exchange(queued, {}))
            build(s);
        return list;
    }

    // Shared with the refresh; the cases read its current index and pass the slot to searchCards.
    std::shared_ptr<SearchIndexSlot> slot = std::make_shared<SearchIndexSlot>();
    QList<std::function<void(DbSession&)>> queued;
    MetaCardListRefresh refresh;
};

// Texts that try the folding and the literal matching: ASCII case, letters
// whose upper case leaves ASCII or changes length in UTF-8 (ſ, ı, ɐ, ǅ, ß),
// Chinese, characters beyond the basic plane, LIKE's wildcards and escape.
const QList<std::pair<QString, QString>> kTexts = {
    {QStringLiteral("Memory leak"), QStringLiteral("A leak of memory grows the heap.")},
    {QStringLiteral("memo"), QStringLiteral("Remember the MEMORY pool\nand the leak.")},
    {QStringLiteral("内存泄漏"), QStringLiteral("内存不足时，程序会崩溃。\n存储")},
    {QStringLiteral("存"), QStringLiteral("内")},
    {QStringLiteral("Percent"), QStringLiteral("100% done, a_b and c\\d")},
    {QStringLiteral("Folding"), QStringLiteral("ſ and ı and ɐ and ǅ and ß and İ")},
    {QStringLiteral("SHOUT"), QStringLiteral("S and I and Ɐ and Ǆ and SS")},
    {QStringLiteral("Astral 🙂"), QStringLiteral("smile 🙂 here 𝔸 and the end")},
    {QStringLiteral("overlap"), QStringLiteral("abc abcd bcd")},
    {QStringLiteral("across"), QStringLiteral("ross the line")},
    {QStringLiteral("empty"), QString()},
    {QString(), QStringLiteral("no title but memory")},
    {QStringLiteral("long"), QStringLiteral("begin ") +
                                 QStringLiteral("filler text ").repeated(40) +
                                 QStringLiteral("needle at the end 🙂 memory")},
};

// Queries mix case variants of one word, Chinese, the LIKE wildcards and escape, the folding
// letters of the texts, blank-only and padded queries, word pairs in both orders, a repeated word,
// a double blank, acrossross, which would match only if title and content were joined, and needle,
// which lies far past a small cap.
const QStringList kQueries = {
    QStringLiteral("memory"),  QStringLiteral("MEMORY"),      QStringLiteral("MeMo"),
    QStringLiteral("leak"),    QStringLiteral("内存"),        QStringLiteral("内"),
    QStringLiteral("存储"),    QStringLiteral("%"),           QStringLiteral("_"),
    QStringLiteral("\\"),      QStringLiteral("a_b"),         QStringLiteral("100%"),
    QStringLiteral("ſ"),       QStringLiteral("s"),           QStringLiteral("ı"),
    QStringLiteral("i"),       QStringLiteral("ɐ"),           QStringLiteral("Ɐ"),
    QStringLiteral("ǆ"),       QStringLiteral("ß"),           QStringLiteral("ss"),
    QStringLiteral("🙂"),    QStringLiteral("smile 🙂"),  QStringLiteral("nothing"),
    QStringLiteral(""),        QStringLiteral("   "),         QStringLiteral("  memory"),
    QStringLiteral("memory "), QStringLiteral("memory leak"), QStringLiteral("leak memory"),
    QStringLiteral("abc bcd"), QStringLiteral("bcd abc"),     QStringLiteral("ab bc"),
    QStringLiteral("mem mem"), QStringLiteral("a  b"),        QStringLiteral("acrossross"),
    QStringLiteral("needle"),  QStringLiteral("needle end"),  QStringLiteral("内存 memory"),
    QStringLiteral("the"),     QStringLiteral("e"),
};

} // namespace

// Compares the index and the lean list with searches and lists built from whole cards.
class TestSearchIndex : public QObject {
    Q_OBJECT
private slots:
    // Every text becomes a stored card; in one session each query then runs through the reference
    // over the full list, through the index over the lean list, and through a slot with no index.
    void indexAnswersLikeTheSearchFunctions() {
        CardFixture f;
        for (const auto& [title, content] : kTexts)
            f.card(title, content);
        const auto results = f.t.run([](DbSession& s) {
            const MetaCardList full = MetaCardRepository::listAllMetaCards(s);
            // A cap small enough that most contents are cut.
            IndexedRefresh lean(8);
            // An empty change set yields the first list, and the build queued during it runs
            // before next returns.
            const MetaCardList leanList = lean.next(s, {});
            // Never filled, so searchCards has no index to use and falls to the database.
            SearchIndexSlot none;
            QList<std::tuple<QString, QList<MetaCard>, QList<MetaCard>, QList<MetaCard>>> rows;
            for (const QString& query : kQueries) {
                rows.append({query, referenceSearch(query, full),
                             searchCards(s, *lean.slot, query, leanList),
                             searchCards(s, none, query, leanList)});
            }
            return rows;
        });
        for (const auto& [query, expected, indexed, unindexed] : results) {
            const QString message = QStringLiteral("query \"%1\": ").arg(query);
            // The indexed result must equal the reference in every field, so whole contents come
            // back even though only the lean list was given.
            QVERIFY2(differenceOf(indexed, expected).isEmpty(),
                     qPrintable(message + differenceOf(indexed, expected)));
            // Before the index exists, the database answers the same for a
            // single word (whose cards carry no lists) and for several words.
            QVERIFY2(idsOf(unindexed) == idsOf(expected),
                     qPrintable(message + differenceOf(unindexed, expected)));
        }
        // The table finds something and misses something.
        const auto found = [&](const QString& query) {
            for (const auto& [q, expected, indexed, unindexed] : results) {
                if (q == query)
                    return expected.size();
            }
            return qsizetype(-1);
        };
        // memory occurs in four cards: Memory leak, memo, the untitled card and the end of long;
        // needle only in long, far past the cap of 8.
        QCOMPARE(found(QStringLiteral("memory")), 4);
        QCOMPARE(found(QStringLiteral("nothing")), 0);
        QCOMPARE(found(QStringLiteral("needle")), 1);
    }

    // After every kind of change the patched index answers as one built anew,
    // and the lean list is the full list with its contents cut.
    void patchedIndexAnswersLikeARebuiltOne() {
        CardFixture f;
        // A database copy taken after setup, passed to each step's write.
        const QString backup = f.t.dir.filePath(QStringLiteral("backup.db"));
        // Besides the cards from createCards, one card repeats P1 child fifty times, so p1 and
        // child also occur far past the cap.
        const Cards cards = f.t.run([&](DbSession& s) {
            const Cards c = createCards(s);
            save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("long"),
                                            .content = QStringLiteral("P1 child ").repeated(50)}));
            s.connection().backupTo(backup);
            return c;
        });
        constexpr int cap = 5;
        IndexedRefresh lean(cap);
        // Discards the changes committed during setup, then builds the first list and index from
        // scratch.
        f.t.run([&](DbSession& s) {
            s.takeCommittedChanges();
            lean.next(s, {});
        });
        const QStringList queries = {QStringLiteral("p1"),     QStringLiteral("child"),
                                     QStringLiteral("edited"), QStringLiteral("renamed"),
                                     QStringLiteral("fresh"),  QStringLiteral("[["),
                                     QStringLiteral("vacuum"), QStringLiteral("p"),
                                     QStringLiteral("e d"),    QStringLiteral("child p1")};
        // For each step: apply its write, patch the list and index with exactly the changes it
        // committed, then check the list against the full list cut to the cap, the patched index
        // against one built fresh, and each search against the reference. The first mismatch is
        // returned as text so the step can be named.
        for (const Step& step : steps()) {
            const QString failure = f.t.run([&](DbSession& s) -> QString {
                step.write(s, cards, backup);
                const MetaCardList list = lean.next(s, s.takeCommittedChanges());
                const MetaCardList full = MetaCardRepository::listAllMetaCards(s);
                if (list.size() != full.size())
                    return QStringLiteral("%1 cards, expected %2")
                        .arg(list.size())
                        .arg(full.size());
                for (qsizetype i = 0; i < full.size(); ++i) {
                    if (!(list.at(i) == cut(full.at(i), cap)))
                        return QStringLiteral("list card %1: %2").arg(i).arg(list.at(i).toString());
                }
                const auto generation = lean.slot->current();
                if (!generation.index)
                    return QStringLiteral("no index");
                const auto rebuilt = CardSearchIndex::build(s);
                for (const QString& query : queries) {
                    // The queries hold single blanks only, so splitting on a space gives no empty
                    // words.
                    const QStringList words = query.split(QLatin1Char(' '));
                    if (generation.index->match(words) != rebuilt->match(words))
                        return QStringLiteral("index differs for ") + query;
                    const QString difference = differenceOf(searchCards(s, *lean.slot, query, list),
                                                            referenceSearch(query, full));
                    if (!difference.isEmpty())
                        return query + QStringLiteral(": ") + difference;
                }
                return {};
            });
            QVERIFY2(failure.isEmpty(),
                     qPrintable(QLatin1String(step.name) + QStringLiteral(": ") + failure));
        }
    }

    // A restore drops the index at once: until it is built again the
    // database answers, never the index of the replaced data.
    void restoreDropsTheIndexUntilRebuilt() {
        // The backup holds only before; the live data also holds after.
        CardFixture f;
        const QString backup = f.t.dir.filePath(QStringLiteral("backup.db"));
        f.t.run([&](DbSession& s) {
            save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("before")}));
            s.connection().backupTo(backup);
            save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("after")}));
        });
        auto slot = std::make_shared<SearchIndexSlot>();
        QList<std::function<void(DbSession&)>> queued;
        MetaCardListRefresh refresh(MetaCardListRefresh::Options{
            cap(), slot, [&](std::function<void(DbSession&)> build) { queued.append(build); }});
        const auto titles = f.t.run([&](DbSession& s) {
            s.takeCommittedChanges();
            refresh.next(s, {});
            for (const auto& build : std::exchange(queued, {}))
                build(s);
            const bool built = bool(slot->current().index);
            // Restoring replaces the data; the next refresh must leave the slot empty before any
            // queued build runs.
            s.restoreFrom(backup);
            const MetaCardList list = refresh.next(s, s.takeCommittedChanges());
            const bool dropped = !slot->current().index;
            // With the slot empty the database answers, and the restored data has no card titled
            // after.
            const QStringList found =
                titlesOf(searchCards(s, *slot, QStringLiteral("after"), list));
            // Running the build queued by that refresh fills the slot again.
            for (const auto& build : std::exchange(queued, {}))
                build(s);
            return std::tuple{built, dropped, found, bool(slot->current().index)};
        });
        QVERIFY(std::get<0>(titles));
        QVERIFY(std::get<1>(titles));
        QCOMPARE(std::get<2>(titles), QStringList());
        QVERIFY(std::get<3>(titles));
    }

    // A card cut to its beginning is shown, never stored or handed out.
    void cutCardsAreNeverWritten() {
        // A cut card reports the full length 6 while holding abc, and each conversion for storage
        // or export throws logic_error.
        MetaCard card(
            MetaCard::Init{.title = QStringLiteral("t"), .content = QStringLiteral("abcdef")});
        card.setContentBeginning(QStringLiteral("abc"), 6);
        QVERIFY(!card.isContentComplete());
        QCOMPARE(card.contentLength(), 6);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, card.toMetaCardRow());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, card.toDeletedMetaCardRow());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, card.toJsonBytes());
        // Cloning keeps the card cut and equal to the original.
        const MetaCard copy = card.clone();
        QVERIFY(!copy.isContentComplete());
        QCOMPARE(copy, card);
        // Giving the whole content makes the card complete and no longer equal to the cut one.
        MetaCard whole = card;
        whole.setContent(QStringLiteral("abcdef"));
        QVERIFY(whole.isContentComplete());
        QVERIFY(!(whole == card));

        CardFixture f;
        const MetaCard saved = f.card(QStringLiteral("saved"), QStringLiteral("whole text"));
        // A lean copy of a stored card: saving it must throw, and the stored content stays whole.
        MetaCard lean = saved;
        lean.setContentBeginning(QStringLiteral("whole"), saved.content().size());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, await(f.repo.createOrUpdateMetaCard(lean)));
        QCOMPARE(await(f.repo.retrieveMetaCardById(saved.id()))->content(), saved.content());
    }

private:
    // Cap for the restore case, whose cards have titles only and so no content to cut.
    static int cap() { return 3; }
};

// Expands to a main that creates a non-GUI application object and runs every test slot of
// TestSearchIndex.
QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_search_index.moc"
