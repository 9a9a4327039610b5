#include "support/CardFixture.h"

#include "core/editing/DeleteCard.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"

#include <QFileInfo>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

struct TrashFixture : CardFixture {
    TrashRepository trash{db()};
    ProjectRepository projects{db()};

    void remove(const MetaCard& card) { await(deleteCardToTrash(db(), projects, card.id())); }
    QList<MetaCard> entries() {
        return t.run([](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); });
    }
};

class TestTrashRepository : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("with tags") << QStringList{QStringLiteral("x"), QStringLiteral("y")};
        QTest::newRow("without tags") << QStringList();
    }
    void roundTrip() {
        QFETCH(QStringList, tags);
        TrashFixture f;
        const MetaCard card = f.card(QStringLiteral("card"), QStringLiteral("body"), tags);
        f.remove(card);
        QVERIFY(!await(f.repo.retrieveMetaCardById(card.id())));
        if (tags.isEmpty())
            QCOMPARE(f.text(QStringLiteral("select tags from meta_card_trash_rows")), QString());

        const QList<MetaCard> entries = f.entries();
        QCOMPARE(entries.size(), 1);
        // Tag order is the database's join order; compare as sets.
        QStringList entryTags = entries[0].tags();
        entryTags.sort();
        QCOMPARE(entryTags, tags);
        await(f.trash.restoreDeletedMetaCard(entries[0]));

        QVERIFY(f.entries().isEmpty());
        const MetaCard back = *await(f.repo.retrieveMetaCardById(card.id()));
        QCOMPARE(back.title(), card.title());
        QCOMPARE(back.content(), card.content());
        QCOMPARE(back.createdAt(), card.createdAt());
        QStringList backTags = back.tags();
        backTags.sort();
        QCOMPARE(backTags, tags);
    }

    void restoringBringsBackOtherCardsLinks() {
        TrashFixture f;
        const MetaCard p = f.card(QStringLiteral("P"));
        const MetaCard card = f.card(QStringLiteral("card"), {}, {}, {link(p)});
        const MetaCard child = f.card(QStringLiteral("child"), {}, {}, {link(card)});
        f.remove(card);
        QVERIFY((*await(f.repo.retrieveMetaCardById(child.id()))).from().isEmpty());

        await(f.trash.restoreDeletedMetaCard(f.entries().first()));
        QVERIFY((*await(f.repo.retrieveMetaCardById(card.id()))).from().isEmpty());
        QCOMPARE(titlesOf((*await(f.repo.retrieveMetaCardById(child.id()))).from()),
                 QStringList{QStringLiteral("card")});
    }

    void deletionIsRefusedWhileReferenced() {
        TrashFixture f;
        const MetaCard target = f.card(QStringLiteral("target"));
        f.card(QStringLiteral("holder"), QStringLiteral("[[target]]"), {}, {}, {link(target)});
        QVERIFY_THROWS_EXCEPTION(CardReferencedError, f.remove(target));
        QVERIFY(await(f.repo.retrieveMetaCardById(target.id())));
        QVERIFY(f.entries().isEmpty());
    }

    void deletionLeavesEveryProject() {
        TrashFixture f;
        const MetaCard card = f.card(QStringLiteral("card"));
        const Project a = Project::fromName(QStringLiteral("a"));
        const Project b = Project::fromName(QStringLiteral("b"));
        await(f.projects.createOrUpdateProject(a));
        await(f.projects.createOrUpdateProject(b));
        await(f.projects.batchCreateOrUpdateMetaCardProjectRow(
            {{card.id(), a.id, std::nullopt}, {card.id(), b.id, std::nullopt}}));
        const int before = f.projects.metaCardsWatch().value();
        f.remove(card);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_project_rows")), 0);
        QVERIFY(f.projects.metaCardsWatch().value() > before);
    }

    void deletingTwiceKeepsOneEntry() {
        TrashFixture f;
        const MetaCard card = f.card(QStringLiteral("card"));
        f.remove(card);
        await(f.trash.restoreDeletedMetaCard(f.entries().first()));
        f.remove(card);
        QCOMPARE(f.entries().size(), 1);
    }

    void failingRestoreKeepsTheEntry() {
        TrashFixture f;
        MetaCard card = f.card(QStringLiteral("card"));
        f.remove(card);
        MetaCard broken = f.entries().first();
        broken.setTags({QString(513, QLatin1Char('t'))});
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.trash.restoreDeletedMetaCard(broken)));
        QCOMPARE(f.entries().size(), 1);
        QVERIFY(!await(f.repo.retrieveMetaCardById(card.id())));
    }

    void clearEmptiesAndShrinks() {
        TrashFixture f;
        for (int i = 0; i < 40; ++i)
            f.remove(f.card(QStringLiteral("card %1").arg(i), QString(20000, QLatin1Char('z'))));
        QList<QList<MetaCard>> lists;
        WatchSubscription sub = f.trash.watchListDeletedMetaCard(
            this, [&](QList<MetaCard> list) { lists.append(list); });
        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(lists.last().size(), 40);
        const qint64 before = QFileInfo(f.t.path()).size();
        await(f.trash.clear());
        QTRY_VERIFY(lists.last().isEmpty());
        QVERIFY(QFileInfo(f.t.path()).size() < before / 2);
    }

    void deleteOneEntry() {
        TrashFixture f;
        const MetaCard a = f.card(QStringLiteral("a"));
        f.remove(a);
        f.remove(f.card(QStringLiteral("b")));
        await(f.trash.deleteDeletedMetaCardById(a.id()));
        QCOMPARE(titlesOf(f.entries()), QStringList{QStringLiteral("b")});
    }
};

QTEST_GUILESS_MAIN(TestTrashRepository)
#include "tst_trash_repository.moc"
