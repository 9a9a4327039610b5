/*
 * Checks that MetaCardListRefresh, which builds the card list for a session from its committed
 * changes, gives exactly what a full MetaCardRepository read gives. It also checks that the
 * newest-cards head and single-card reads agree with the full list. CardFixture supplies a
 * temporary database, and f.t.run runs a lambda in a session and returns its value. differenceOf
 * reports the first mismatching card so that a failure names its position.
 */
#include "support/CardFixture.h"
#include "support/ListChanges.h"

#include "core/repositories/MetaCardListRefresh.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// The first difference between two lists, card by card (all ten fields,
// link lists in order), or empty.
QString differenceOf(const MetaCardList& actual, const MetaCardList& expected) {
    // Compares the common prefix first, so a differing card is reported before a bare size
    // mismatch; an empty result means the lists are equal.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (!(actual.at(i) == expected.at(i)))
            return QStringLiteral("at %1: %2\n expected %3")
                .arg(i)
                .arg(actual.at(i).toString(), expected.at(i).toString());
    }
    if (actual.size() != expected.size())
        return QStringLiteral("%1 cards, expected %2").arg(actual.size()).arg(expected.size());
    return {};
}

}  // namespace

class TestCardListRefresh : public QObject {
    Q_OBJECT
private slots:
    void patchedListEqualsAFullRead() {
        CardFixture f;
        // The database is copied right after the cards are created, and each step receives that
        // copy.
        const QString backup = f.t.dir.filePath(QStringLiteral("backup.db"));
        const Cards cards = f.t.run([&](DbSession& s) {
            const Cards c = createCards(s);
            s.connection().backupTo(backup);
            return c;
        });
        MetaCardListRefresh refresh;
        f.t.run([&](DbSession& s) {
            // The changes from creating the cards are taken here, so that the first refresh works
            // from an empty change set and cannot be a patch.
            s.takeCommittedChanges();
            refresh.next(s, {});
        });
        QVERIFY(!refresh.patched());

        for (const Step& step : steps()) {
            // The write, the refresh with that write's changes and both full reads share one
            // session, so all three see the same state.
            const auto [patched, full, fixedOrder] = f.t.run([&](DbSession& s) {
                step.write(s, cards, backup);
                const MetaCardList next = refresh.next(s, s.takeCommittedChanges());
                QStringList ids;
                for (const MetaCardRow& row : s.listMetaCards())
                    ids.append(row.id);
                return std::tuple{next, MetaCardRepository::listAllMetaCards(s), ids};
            });
            QVERIFY2(differenceOf(patched, full).isEmpty(),
                     qPrintable(QLatin1String(step.name) + QStringLiteral(": ") +
                                differenceOf(patched, full)));
            // Whether the refresh patched or re-read must match what the step expects.
            QCOMPARE(refresh.patched(), step.patched);
            // The full read keeps the order of the fixed list statement.
            QStringList listed;
            for (const MetaCard& card : full)
                listed.append(card.id());
            QCOMPARE(listed, fixedOrder);
        }
    }

    // The home list's first screenful is the head of the whole list, cards and order.
    void newestCardsAreTheHeadOfTheList() {
        CardFixture f;
        f.t.run([](DbSession& s) { return createCards(s); });
        const MetaCardList full =
            f.t.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); });
        QVERIFY(full.size() > 3);
        // The limits cover zero, a partial head, exactly the size, and more than the size; e.g.
        // size + 5 still returns size cards.
        for (const int limit : {0, 3, int(full.size()), int(full.size()) + 5}) {
            const QList<MetaCard> head = await(f.repo.listNewestMetaCards(limit));
            QCOMPARE(head.size(), qMin<qsizetype>(limit, full.size()));
            for (qsizetype i = 0; i < head.size(); ++i)
                QCOMPARE(head.at(i), full.at(i));
        }
    }

    void listsOfACardAreTheSameReadAloneOrInTheList() {
        CardFixture f;
        // hub gets six children, each also referencing it, so its to and referenced lists are both
        // populated.
        const MetaCard hub = f.card(QStringLiteral("hub"), {}, {QStringLiteral("b"), QStringLiteral("a")});
        for (int i = 0; i < 6; ++i)
            f.card(QStringLiteral("c%1").arg(i), QStringLiteral("[[hub]]"), {}, {link(hub)},
                   {link(hub)});
        const auto [alone, list] = f.t.run([&](DbSession& s) {
            return std::pair{*MetaCardRepository::retrieveMetaCardById(s, hub.id()),
                             MetaCardRepository::listAllMetaCards(s)};
        });
        // The single-card read and the hub's entry in the full list must compare equal field by
        // field, including six children.
        QCOMPARE(alone, *list.findById(hub.id()));
        QCOMPARE(alone.to().size(), 6);
    }

    void watchedListFollowsABurstOfWrites() {
        CardFixture f;
        const Cards cards = f.t.run([](DbSession& s) { return createCards(s); });
        QList<MetaCardList> lists;
        WatchSubscription sub =
            f.repo.watchListAllMetaCards(this, [&](MetaCardList list) { lists.append(list); });
        // The first delivery is the initial list, before any of the writes below.
        QTRY_COMPARE(lists.size(), 1);

        // Not awaited one by one: the re-runs may see several commits at once.
        f.db().run([cards](DbSession& s) {
            MetaCard card = stored(s, cards.p2);
            card.setTitle(QStringLiteral("P2 renamed"));
            save(s, card);
        });
        f.db().run([cards](DbSession& s) {
            MetaCard card = stored(s, cards.lone);
            card.setFrom({link(stored(s, cards.p2))});
            save(s, card);
        });
        f.db().run([cards](DbSession& s) { deleteCardToTrash(s, cards.grandchild); });
        await(f.db().barrier());
        await(f.db().barrier());
        const MetaCardList full =
            f.t.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); });
        QTRY_VERIFY2(differenceOf(lists.last(), full).isEmpty(),
                     qPrintable(differenceOf(lists.last(), full)));
        // lone was made a child of p2 by the second write, so p2's children in the last delivered
        // list must include it.
        QVERIFY(lists.last().findById(cards.p2)->to().first().title() == QStringLiteral("lone"));
    }
};

// QCoreApplication supplies the event loop that watch callbacks and QTRY_ macros need.
QTEST_GUILESS_MAIN(TestCardListRefresh)
#include "tst_card_list_refresh.moc"
