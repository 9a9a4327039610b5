#include "support/CardFixture.h"

#include "core/editing/DeleteCard.h"
#include "core/editing/SaveCard.h"
#include "core/repositories/MetaCardListRefresh.h"
#include "core/repositories/TrashRepository.h"

#include <QtTest>

#include <functional>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// The first difference between two lists, card by card (all ten fields,
// link lists in order), or empty.
QString differenceOf(const MetaCardList& actual, const MetaCardList& expected) {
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

MetaCard stored(DbSession& s, const QString& id) {
    std::optional<MetaCard> card = MetaCardRepository::retrieveMetaCardById(s, id);
    if (!card)
        throw std::runtime_error("missing card " + id.toStdString());
    return *card;
}

MetaCard save(DbSession& s, const MetaCard& card) {
    s.transaction([&] { MetaCardRepository::createOrUpdateMetaCard(s, card); });
    return stored(s, card.id());
}

// Two parents, a child with a grandchild, a card referring to a parent and
// one without links; all saved within the same second or two, so that equal
// update times are common and the rowid decides.
struct Cards {
    QString p1, p2, child, grandchild, holder, lone;
};

Cards createCards(DbSession& s) {
    Cards c;
    const MetaCard p1 = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("P1"),
                                                        .tags = {QStringLiteral("t1")}}));
    const MetaCard p2 = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("P2")}));
    const MetaCard child = save(
        s, MetaCard(MetaCard::Init{.title = QStringLiteral("child"),
                                   .tags = {QStringLiteral("t1"), QStringLiteral("t2")},
                                   .from = {link(p1)}}));
    const MetaCard grandchild = save(
        s, MetaCard(MetaCard::Init{.title = QStringLiteral("grandchild"), .from = {link(child)}}));
    const MetaCard holder = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("holder"),
                                                            .content = QStringLiteral("[[P1]]"),
                                                            .references = {link(p1)}}));
    const MetaCard lone = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("lone")}));
    return {p1.id(), p2.id(), child.id(), grandchild.id(), holder.id(), lone.id()};
}

struct Step {
    const char* name;
    bool patched;  // whether the change can be followed to cards
    std::function<void(DbSession&, const Cards&, const QString& backup)> write;
};

QList<Step> steps() {
    const QDateTime now = QDateTime::currentDateTime();
    return {
        {"new card with tags, a parent and references", true,
         [now](DbSession& s, const Cards& c, const QString&) {
             saveCard(s,
                      {MetaCard(MetaCard::Init{.title = QStringLiteral("new"),
                                               .content = QStringLiteral("[[P2]] [[fresh]]"),
                                               .tags = {QStringLiteral("t1"), QStringLiteral("t3")},
                                               .from = {link(stored(s, c.p1))}}),
                       {},
                       c.p1},
                      now);
         }},
        {"content edit", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.lone);
             card.setContent(QStringLiteral("edited"));
             save(s, card);
         }},
        {"parent renamed", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.p1);
             card.setTitle(QStringLiteral("P1 renamed"));
             save(s, card);
         }},
        {"child moved to another parent", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.child);
             card.setFrom({link(stored(s, c.p2))});
             save(s, card);
         }},
        {"tags replaced", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.child);
             card.setTags({QStringLiteral("t3"), QStringLiteral("t4")});
             save(s, card);
         }},
        {"tag renamed", true,
         [now](DbSession& s, const Cards&, const QString&) {
             s.updateTagRowName(QStringLiteral("t1"), QStringLiteral("t1 renamed"), now);
         }},
        {"tag touched", true,
         [now](DbSession& s, const Cards&, const QString&) {
             s.updateTagRowUpdatedAt(QStringLiteral("t3"), now.addSecs(60));
         }},
        {"parent touched", true,
         [now](DbSession& s, const Cards& c, const QString&) {
             MetaCardRepository::touchMetaCardRow(s, c.p2, now.addSecs(30));
         }},
        {"card with parent and child deleted to trash", true,
         [](DbSession& s, const Cards& c, const QString&) { deleteCardToTrash(s, c.child); }},
        {"card restored from trash", true,
         [](DbSession& s, const Cards&, const QString&) {
             TrashRepository::restoreDeletedMetaCard(s, TrashRepository::listDeletedMetaCards(s)[0]);
         }},
        {"link row replaced through its id by another card's", true,
         [](DbSession& s, const Cards& c, const QString&) {
             Statement edge = s.connection().prepare(
                 QStringLiteral("SELECT id FROM edge_rows WHERE meta_card_id = ?1"));
             edge.bind(1, c.grandchild);
             if (!edge.step())
                 throw std::runtime_error("no edge row of the grandchild");
             EdgeRowsCompanion row;
             row.id = edge.text(0);
             row.metaCardId = c.lone;
             row.parentMetaCardId = c.holder;
             s.batchCreateOrUpdateEdgeRow({row});
         }},
        {"reference removed", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.holder);
             card.setContent({});
             card.setReferences({});
             save(s, card);
         }},
        {"vacuum, then an edit", false,
         [](DbSession& s, const Cards& c, const QString&) {
             s.vacuum();
             MetaCard card = stored(s, c.grandchild);
             card.setContent(QStringLiteral("after vacuum"));
             save(s, card);
         }},
        {"whole database restored", false,
         [](DbSession& s, const Cards&, const QString& backup) { s.restoreFrom(backup); }},
    };
}

}  // namespace

class TestCardListRefresh : public QObject {
    Q_OBJECT
private slots:
    void patchedListEqualsAFullRead() {
        CardFixture f;
        const QString backup = f.t.dir.filePath(QStringLiteral("backup.db"));
        const Cards cards = f.t.run([&](DbSession& s) {
            const Cards c = createCards(s);
            s.connection().backupTo(backup);
            return c;
        });
        MetaCardListRefresh refresh;
        f.t.run([&](DbSession& s) {
            s.takeCommittedChanges();
            refresh.next(s, {});
        });
        QVERIFY(!refresh.patched());

        for (const Step& step : steps()) {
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
        for (const int limit : {0, 3, int(full.size()), int(full.size()) + 5}) {
            const QList<MetaCard> head = await(f.repo.listNewestMetaCards(limit));
            QCOMPARE(head.size(), qMin<qsizetype>(limit, full.size()));
            for (qsizetype i = 0; i < head.size(); ++i)
                QCOMPARE(head.at(i), full.at(i));
        }
    }

    void listsOfACardAreTheSameReadAloneOrInTheList() {
        CardFixture f;
        const MetaCard hub = f.card(QStringLiteral("hub"), {}, {QStringLiteral("b"), QStringLiteral("a")});
        for (int i = 0; i < 6; ++i)
            f.card(QStringLiteral("c%1").arg(i), QStringLiteral("[[hub]]"), {}, {link(hub)},
                   {link(hub)});
        const auto [alone, list] = f.t.run([&](DbSession& s) {
            return std::pair{*MetaCardRepository::retrieveMetaCardById(s, hub.id()),
                             MetaCardRepository::listAllMetaCards(s)};
        });
        QCOMPARE(alone, *list.findById(hub.id()));
        QCOMPARE(alone.to().size(), 6);
    }

    void watchedListFollowsABurstOfWrites() {
        CardFixture f;
        const Cards cards = f.t.run([](DbSession& s) { return createCards(s); });
        QList<MetaCardList> lists;
        WatchSubscription sub =
            f.repo.watchListAllMetaCards(this, [&](MetaCardList list) { lists.append(list); });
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
        QVERIFY(lists.last().findById(cards.p2)->to().first().title() == QStringLiteral("lone"));
    }
};

QTEST_GUILESS_MAIN(TestCardListRefresh)
#include "tst_card_list_refresh.moc"
