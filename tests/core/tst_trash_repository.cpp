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
    MetaCard entry(const QString& id) {
        for (const MetaCard& card : entries()) {
            if (card.id() == id)
                return card;
        }
        throw std::runtime_error("no such trash entry");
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

    // A card restored after another card took its title would make two live
    // cards with one title; it comes back under the editor's rule instead.
    void restoreUnderATakenTitle() {
        TrashFixture f;
        const MetaCard card = f.card(QStringLiteral("T"), QStringLiteral("old body"), {"x"});
        f.remove(card);
        const MetaCard other = f.card(QStringLiteral("T"), QStringLiteral("new body"));
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));

        const MetaCard entry = f.entries().first();
        const MetaCard restored = f.t.run([entry, now](DbSession& s) {
            return TrashRepository::restoreDeletedMetaCard(s, entry, now);
        });
        QCOMPARE(restored.title(), QStringLiteral("T_03-04 05:06"));

        const MetaCard back = *await(f.repo.retrieveMetaCardById(card.id()));
        QCOMPARE(back.title(), QStringLiteral("T_03-04 05:06"));
        QCOMPARE(back.content(), QStringLiteral("old body"));
        QCOMPARE(back.tags(), QStringList{"x"});
        QCOMPARE((*await(f.repo.retrieveMetaCardById(other.id()))).title(), QStringLiteral("T"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_rows where title = 'T'")),
                 1);
        QVERIFY(f.entries().isEmpty());
    }

    // Several entries of one title restored in the same second while a live
    // card has it: each comes back under a title of its own.
    void restoreUnderATakenTitleAgainAndAgain() {
        TrashFixture f;
        QStringList deleted;
        for (int i = 0; i < 3; ++i) {
            const MetaCard card = f.card(QStringLiteral("T"), QStringLiteral("body %1").arg(i));
            f.remove(card);
            deleted.append(card.id());
        }
        f.card(QStringLiteral("T"));
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));

        QStringList titles;
        for (const QString& id : deleted) {
            const MetaCard entry = f.entry(id);
            titles.append(f.t.run([entry, now](DbSession& s) {
                                 return TrashRepository::restoreDeletedMetaCard(s, entry, now);
                             })
                              .title());
            QCOMPARE((*await(f.repo.retrieveMetaCardById(id))).title(), titles.last());
        }
        QCOMPARE(titles,
                 (QStringList{"T_03-04 05:06", "T_03-04 05:06:07", "T_03-04 05:06:07 (2)"}));
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct title) from meta_card_rows")), 4);
        QVERIFY(f.entries().isEmpty());
    }

    void restoreKeepsAFreeTitle() {
        TrashFixture f;
        const MetaCard card = f.card(QStringLiteral("T"));
        f.remove(card);
        f.card(QStringLiteral("T2"));
        QCOMPARE(await(f.trash.restoreDeletedMetaCard(f.entries().first())).title(),
                 QStringLiteral("T"));
        QCOMPARE((*await(f.repo.retrieveMetaCardById(card.id()))).title(), QStringLiteral("T"));
    }

    // Stored tags that are not a JSON array of names read as no tags, and
    // the other entries are listed as usual.
    void unreadableTagsReadAsNoTags_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("not json") << QStringLiteral("[\"x\", ") << QStringList();
        QTest::newRow("plain word") << QStringLiteral("x") << QStringList();
        QTest::newRow("object") << QStringLiteral("{\"x\": 1}") << QStringList();
        QTest::newRow("non-text items") << QStringLiteral("[1, \"y\", null]") << QStringList{"y"};
    }
    void unreadableTagsReadAsNoTags() {
        QFETCH(QString, stored);
        QFETCH(QStringList, tags);
        TrashFixture f;
        const MetaCard bad = f.card(QStringLiteral("bad"), {}, {"a"});
        f.remove(bad);
        f.remove(f.card(QStringLiteral("good"), {}, {"g"}));
        f.t.run([stored, id = bad.id()](DbSession& s) {
            Statement update = s.connection().prepare(
                QStringLiteral("update meta_card_trash_rows set tags = ?1 where id = ?2"));
            update.bind(1, stored);
            update.bind(2, id);
            update.step();
        });

        QList<QList<MetaCard>> lists;
        QStringList errors;
        WatchSubscription sub = f.trash.watchListDeletedMetaCard(
            this, [&](QList<MetaCard> list) { lists.append(list); },
            [&](const QString& error) { errors.append(error); });
        QTRY_COMPARE(lists.size() + errors.size(), 1);
        QCOMPARE(errors, QStringList());
        QCOMPARE(sortedTitles(lists.last()), (QStringList{"bad", "good"}));
        for (const MetaCard& entry : lists.last())
            QCOMPARE(entry.tags(), entry.title() == QLatin1String("bad") ? tags : QStringList{"g"});

        // It restores without tags rather than failing.
        const MetaCard entry = f.entries().at(titlesOf(f.entries()).indexOf(QStringLiteral("bad")));
        await(f.trash.restoreDeletedMetaCard(entry));
        QCOMPARE((*await(f.repo.retrieveMetaCardById(bad.id()))).tags(), tags);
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
