/*
 * Tests MetaCardRepository against a temporary SQLite database built by CardFixture. It covers tag
 * rows, renames that rewrite [[title]] links, the four link lists of a read card, deletion, touch
 * times, lookups, the editing cache in storage and the watched queries. f.card and f.save write
 * cards, f.scalar and f.text run raw SQL, and await blocks on the repository's asynchronous
 * results. countStatements is an sqlite3_trace_v2 callback that counts the SELECT statements the
 * watched list runs.
 */
#include "support/CardFixture.h"

#include <QtTest>

#include <sqlite3.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// With SQLITE_TRACE_STMT the third argument is the prepared statement, and the second is the
// context passed to sqlite3_trace_v2, here an int counter; the callback must return 0.
int countStatements(unsigned, void* counter, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    // Trimming and lower-casing let " SELECT ..." count as well.
    if (sql && QByteArray(sql).trimmed().toLower().startsWith("select"))
        ++*static_cast<int*>(counter);
    return 0;
}

}  // namespace

class TestCardRepository : public QObject {
    Q_OBJECT
private slots:
    void tagsAreCreatedOnceAndLinksReplaced() {
        CardFixture f;
        const MetaCard first = f.card(QStringLiteral("first"), {}, {QStringLiteral("a")});
        // Times in the past: a rewritten tag would get the present time.
        const QDateTime earlier(QDate(2024, 1, 1), QTime(10, 0));
        f.setTimes(QStringLiteral("tag_rows"), QStringLiteral("name = ?"), QStringLiteral("a"),
                   earlier, earlier);
        // Snapshot of tag a's id and both times, compared after a second card also uses tag a.
        const QString tagATimes = f.text(QStringLiteral(
            "select id || '/' || created_at || '/' || updated_at from tag_rows where name = 'a'"));

        MetaCard card(MetaCard::Init{.title = QStringLiteral("second"),
                                     .tags = {QStringLiteral("a"), QStringLiteral("b")}});
        // The links come back in the join's order, which follows the random tag ids.
        QStringList savedTags = f.save(card).tags();
        savedTags.sort();
        QCOMPARE(savedTags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // Tag a is reused and only b is new, so there are two rows.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from tag_rows")), 2);
        QCOMPARE(f.text(QStringLiteral("select id || '/' || created_at || '/' || updated_at "
                                       "from tag_rows where name = 'a'")),
                 tagATimes);

        // Replacing the tags with b and c creates row c; row a stays even though this card drops
        // it.
        card.setTags({QStringLiteral("b"), QStringLiteral("c")});
        MetaCard saved = f.save(card);
        QStringList tags = saved.tags();
        tags.sort();
        QCOMPARE(tags, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        // Tags are never deleted, even when no card carries them any more.
        f.save(MetaCard(MetaCard::Init{.id = first.id(), .title = first.title()}));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from tag_rows where name = 'a'")), 1);
        // Only this card's links to b and c remain, after first was saved without its tag a.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_tag_rows")), 2);
    }

    void renameRewritesOnlyCardsHoldingAReference() {
        CardFixture f;
        MetaCard x = f.card(QStringLiteral("Alpha"), QStringLiteral("me: [[Alpha]]"));
        const MetaCard holder =
            f.card(QStringLiteral("holder"), QStringLiteral("see [[Alpha]] and [[Alpha]]"), {}, {},
                   {link(x)});
        const MetaCard bystander = f.card(QStringLiteral("bystander"), QStringLiteral("[[Alpha]]"));
        // A time in the past: a rewritten holder would get the present time.
        const QDateTime holderUpdated(QDate(2024, 1, 1), QTime(10, 0));
        f.setUpdatedAt(holder, holderUpdated);

        x.setTitle(QStringLiteral("Beta"));
        // Renaming Alpha to Beta rewrites [[Alpha]] in x's own content and in holder's.
        const MetaCard renamed = f.save(x);

        QCOMPARE(renamed.content(), QStringLiteral("me: [[Beta]]"));
        const MetaCard holderAfter = *await(f.repo.retrieveMetaCardById(holder.id()));
        QCOMPARE(holderAfter.content(), QStringLiteral("see [[Beta]] and [[Beta]]"));
        // The content is rewritten but updatedAt keeps its past value.
        QCOMPARE(*holderAfter.updatedAt(), holderUpdated);
        // bystander mentions [[Alpha]] only as text, with no reference link, so it is untouched.
        QCOMPARE((*await(f.repo.retrieveMetaCardById(bystander.id()))).content(),
                 QStringLiteral("[[Alpha]]"));
    }

    void fullCardCarriesAllFourLinkLists() {
        CardFixture f;
        const MetaCard p = f.card(QStringLiteral("P"));
        const MetaCard q = f.card(QStringLiteral("Q"));
        // card has parents p and q; child lists card as a parent, and fan references card.
        const MetaCard card = f.card(QStringLiteral("card"), {}, {}, {link(p), link(q)});
        f.card(QStringLiteral("child"), {}, {}, {link(card)});
        f.card(QStringLiteral("fan"), QStringLiteral("[[card]]"), {}, {}, {link(card)});

        const MetaCard read = *await(f.repo.retrieveMetaCardById(card.id()));
        QCOMPARE(sortedTitles(read.from()), (QStringList{QStringLiteral("P"), QStringLiteral("Q")}));
        QCOMPARE(titlesOf(read.to()), QStringList{QStringLiteral("child")});
        QCOMPARE(titlesOf(read.referenced()), QStringList{QStringLiteral("fan")});
        QVERIFY(read.references().isEmpty());
        // Linked entries are light: they carry no content and no updatedAt.
        for (const MetaCard& linked : read.from() + read.to() + read.referenced()) {
            QVERIFY(linked.content().isEmpty());
            QVERIFY(!linked.updatedAt());
        }
        // A missing id gives an empty optional, while a missing title throws.
        QVERIFY(!await(f.repo.retrieveMetaCardById(QStringLiteral("nope"))));
        QCOMPARE(await(f.repo.retrieveMetaCardByTitle(QStringLiteral("card"))).id(), card.id());
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(f.repo.retrieveMetaCardByTitle(QStringLiteral("nope"))));
    }

    void savingWithoutParentsKeepsChildrensLinks() {
        CardFixture f;
        const MetaCard parent = f.card(QStringLiteral("parent"));
        MetaCard middle = f.card(QStringLiteral("middle"), {}, {}, {link(parent)});
        const MetaCard child = f.card(QStringLiteral("child"), {}, {}, {link(middle)});

        middle.setFrom({});
        // Clearing middle's parents removes only its own edges; child's edge to middle stays.
        QVERIFY(f.save(middle).from().isEmpty());
        QCOMPARE(titlesOf((*await(f.repo.retrieveMetaCardById(child.id()))).from()),
                 QStringList{QStringLiteral("middle")});
    }

    void deletedCardsLinksStayButAreInvisible() {
        CardFixture f;
        const MetaCard parent = f.card(QStringLiteral("parent"), {}, {QStringLiteral("t")});
        const MetaCard child = f.card(QStringLiteral("child"), {}, {}, {link(parent)});

        await(f.repo.deleteMetaCardById(parent.id()));
        // The child-to-parent edge row survives deletion, but the parent's tag links are removed.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from edge_rows")), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_tag_rows")), 0);
        // The child's parent list hides the deleted card.
        QVERIFY((*await(f.repo.retrieveMetaCardById(child.id()))).from().isEmpty());
        QVERIFY(!await(f.repo.retrieveMetaCardById(parent.id())));
    }

    void touchSetsFiveSecondsBefore() {
        CardFixture f;
        const MetaCard card = f.card(QStringLiteral("card"));
        const QDateTime noon(QDate(2024, 3, 1), QTime(12, 0, 10));
        f.t.run([&](DbSession& s) { MetaCardRepository::touchMetaCardRow(s, card.id(), noon); });
        // The stored time is the given time minus five seconds: 12:00:10 becomes 12:00:05.
        QCOMPARE(*(*await(f.repo.retrieveMetaCardById(card.id()))).updatedAt(),
                 QDateTime(QDate(2024, 3, 1), QTime(12, 0, 5)));
    }

    void lookupsAndSuggestionLists() {
        CardFixture f;
        const MetaCard a = f.card(QStringLiteral("apple"), {}, {QStringLiteral("fruit")});
        const MetaCard b = f.card(QStringLiteral("banana"), QStringLiteral("yellow"),
                                  {QStringLiteral("fruit")});
        f.card(QStringLiteral("carrot"));

        // A whitespace-only query returns nothing.
        QVERIFY(await(f.repo.listMetaCardsBySearch(QStringLiteral("  \t "))).isEmpty());
        // The search is case-insensitive and reads content: ELL matches banana's "yellow".
        QCOMPARE(titlesOf(await(f.repo.listMetaCardsBySearch(QStringLiteral("ELL")))),
                 QStringList{QStringLiteral("banana")});
        // The given order, not the link order.
        QCOMPARE(titlesOf(await(f.repo.listMetaCardsByTag(QStringLiteral("fruit"), {b, a}))),
                 (QStringList{QStringLiteral("banana"), QStringLiteral("apple")}));
        // Unknown titles such as "x" are skipped.
        QCOMPARE(sortedTitles(await(f.repo.listMetaCardsByTitles(
                     {QStringLiteral("apple"), QStringLiteral("carrot"), QStringLiteral("x")}))),
                 (QStringList{QStringLiteral("apple"), QStringLiteral("carrot")}));
        QVERIFY(await(f.repo.listMetaCardsByTitles({})).isEmpty());
        // banana is the only title containing "an", and excluding its id leaves nothing.
        QCOMPARE(titlesOf(await(f.repo.listMetaCardsByFuzzyName(QStringLiteral("an"), {b.id()}))),
                 QStringList());
        QCOMPARE(await(f.repo.listTagNamesByFuzzyName(QStringLiteral("ui"))),
                 QStringList{QStringLiteral("fruit")});
    }

    void tagCountsFollowTagRows() {
        CardFixture f;
        f.card(QStringLiteral("one"), {}, {QStringLiteral("x"), QStringLiteral("y")});
        f.card(QStringLiteral("two"), {}, {QStringLiteral("x")});
        QList<Tag> tags;
        WatchSubscription sub =
            f.repo.watchListTagWithCounts(this, [&](QList<Tag> list) { tags = list; });
        // The barrier lets the first watch query run before its result is checked.
        await(f.db().barrier());
        QTRY_COMPARE(tags.size(), 2);
        QHash<QString, int> counts;
        for (const Tag& tag : tags)
            counts.insert(tag.name, tag.count);
        QCOMPARE(counts.value(QStringLiteral("x")), 2);
        QCOMPARE(counts.value(QStringLiteral("y")), 1);
    }

    void editingCache_data() {
        QTest::addColumn<bool>("isAdd");
        QTest::addColumn<QVariant>("cacheTimestamp");
        QTest::addColumn<qint64>("cardUpdatedAt");
        QTest::addColumn<bool>("returned");
        // An edit cache is returned only when its cacheTimestamp is later than the card's
        // updatedAt; without a timestamp it is not returned, and an add cache ignores times.
        QTest::newRow("edit older than card") << false << QVariant(1000) << qint64(2000) << false;
        QTest::newRow("edit newer than card") << false << QVariant(3000) << qint64(2000) << true;
        QTest::newRow("edit without timestamp") << false << QVariant() << qint64(0) << false;
        QTest::newRow("add ignores timestamps") << true << QVariant() << qint64(5000) << true;
    }
    void editingCache() {
        QFETCH(bool, isAdd);
        QFETCH(QVariant, cacheTimestamp);
        QFETCH(qint64, cardUpdatedAt);
        QFETCH(bool, returned);
        CardFixture f;
        const MetaCard card(MetaCard::Init{.title = QStringLiteral("draft"),
                                           .tags = {QStringLiteral("t")}});
        QJsonObject json = card.toJson();
        if (cacheTimestamp.isValid())
            json.insert(QStringLiteral("cacheTimestamp"), cacheTimestamp.toLongLong());
        // The add and edit caches are stored under separate keys.
        f.store.write(isAdd ? QStringLiteral("AddedMetaCard") : QStringLiteral("EditedMetaCard"),
                      json);
        const std::optional<MetaCard> loaded = f.repo.loadFromStorage(cardUpdatedAt, isAdd);
        QCOMPARE(loaded.has_value(), returned);
        if (loaded) {
            QCOMPARE(loaded->id(), card.id());
            QCOMPARE(loaded->tags(), card.tags());
        }
    }

    void editingCacheRoundTrip() {
        CardFixture f;
        QVERIFY(!f.repo.loadFromStorage(0, true));
        const MetaCard card(MetaCard::Init{.title = QStringLiteral("edited")});
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The edit cache is written now, so a time taken before the save is older than it and a
        // time one second later is newer.
        f.repo.saveToStorage(card, false);
        QCOMPARE(f.repo.loadFromStorage(before, false)->title(), QStringLiteral("edited"));
        QVERIFY(!f.repo.loadFromStorage(QDateTime::currentMSecsSinceEpoch() + 1000, false));
        // Saving an edit leaves the add cache empty.
        QVERIFY(!f.repo.loadFromStorage(0, true));
    }

    void watchedListIsConsistentAndFourStatements() {
        CardFixture f;
        const MetaCard parent = f.card(QStringLiteral("parent"), {}, {QStringLiteral("t")});
        for (int i = 0; i < 20; ++i)
            f.card(QStringLiteral("c%1").arg(i), QStringLiteral("[[parent]]"), {}, {link(parent)},
                   {link(parent)});

        int selects = 0;
        f.t.run([&](DbSession& s) {
            // The trace is installed on the session's connection before the watch starts and
            // removed after the barrier, so it counts only the watch's first run.
            sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_STMT, countStatements, &selects);
        });
        QList<MetaCardList> lists;
        WatchSubscription sub =
            f.repo.watchListAllMetaCards(this, [&](MetaCardList list) { lists.append(list); });
        await(f.db().barrier());
        f.t.run([](DbSession& s) { sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); });
        // The count is four SELECTs even with 21 cards, so no query runs per card.
        QCOMPARE(selects, 4);
        QTRY_COMPARE(lists.size(), 1);

        const MetaCardList& list = lists.last();
        QCOMPARE(list.size(), 21);
        const MetaCard* p = list.findById(parent.id());
        QVERIFY(p);
        QCOMPARE(p->to().size(), 20);
        QCOMPARE(p->referenced().size(), 20);
        QCOMPARE(p->tags(), QStringList{QStringLiteral("t")});
        // Entries other than the parent are children whose parent list holds one link.
        QCOMPARE(list.at(5).from().size(), 1);
    }

    void everySaveDeliversAFreshListWithTheCardFirst() {
        CardFixture f;
        // Older than any save to come.
        f.setUpdatedAt(f.card(QStringLiteral("old")), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        QList<MetaCardList> lists;
        WatchSubscription sub =
            f.repo.watchListAllMetaCards(this, [&](MetaCardList list) { lists.append(list); });
        QTRY_COMPARE(lists.size(), 1);

        const MetaCard added = f.card(QStringLiteral("new"));
        QTRY_VERIFY(!lists.isEmpty() && lists.last().size() == 2);
        // The new card comes first in the delivered list, ahead of the older card.
        QCOMPARE(lists.last().at(0).id(), added.id());

        // A burst of writes: the last list delivered holds the final state.
        MetaCard edited = added;
        // The thirty saves are not awaited, so watch re-runs can see several commits at once.
        for (int i = 0; i < 30; ++i) {
            edited.setContent(QString::number(i));
            f.repo.createOrUpdateMetaCard(edited);
        }
        await(f.db().barrier());
        QTRY_COMPARE(lists.last().findById(added.id())->content(), QStringLiteral("29"));
        // After a further wait, no later delivery may replace the final content.
        QTest::qWait(100);
        QCOMPARE(lists.last().findById(added.id())->content(), QStringLiteral("29"));
        QVERIFY(lists.size() < 2 + 30);  // bursts are coalesced
    }

    void watchedCardReportsDeletion() {
        CardFixture f;
        const MetaCard card = f.card(QStringLiteral("card"));
        QList<MetaCard> cards;
        QStringList errors;
        WatchSubscription sub = f.repo.watchRetrieveMetaCardById(
            card.id(), this, [&](MetaCard c) { cards.append(c); },
            [&](const QString& e) { errors.append(e); });
        // The first delivery is the card as stored.
        QTRY_COMPARE(cards.size(), 1);
        await(f.repo.deleteMetaCardById(card.id()));
        // Deleting the card reports one error through the second callback.
        QTRY_COMPARE(errors.size(), 1);
    }
};

// QCoreApplication supplies the event loop that watches and QTRY_ macros need.
QTEST_GUILESS_MAIN(TestCardRepository)
#include "tst_card_repository.moc"
