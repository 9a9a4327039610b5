// Renaming tags and projects and creating projects (trimmed, refused when
// empty, too long or taken, nothing changed then) and the tag and project
// lists following the links and memberships, not only their own rows.
#include "support/CardFixture.h"

#include "core/editing/DeleteCard.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

Q_DECLARE_METATYPE(lumidex::RenameOutcome)

namespace {

QStringList tagNames(CardFixture& f) {
    QStringList names;
    for (const Tag& tag :
         f.t.run([](DbSession& s) { return MetaCardRepository::listTagWithCounts(s); }))
        names.append(tag.name);
    names.sort();
    return names;
}

int countOf(const QList<Tag>& tags, const QString& name) {
    for (const Tag& tag : tags) {
        if (tag.name == name)
            return tag.count;
    }
    return -1;
}

} // namespace

class TestOrganisationRenames : public QObject {
    Q_OBJECT
private slots:
    void renameTag_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<RenameOutcome>("outcome");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("trimmed") << QStringLiteral("  fruit ") << RenameOutcome::Renamed
                                 << QStringList{"fruit", "veg"};
        QTest::newRow("blanks") << QStringLiteral("   ") << RenameOutcome::EmptyName
                                << QStringList{"food", "veg"};
        QTest::newRow("another tag's name")
            << QStringLiteral(" veg") << RenameOutcome::NameTaken << QStringList{"food", "veg"};
        QTest::newRow("513 units") << QString(513, QLatin1Char('t')) << RenameOutcome::NameTooLong
                                   << QStringList{"food", "veg"};
        QTest::newRow("512 units") << QString(512, QLatin1Char('t')) << RenameOutcome::Renamed
                                   << QStringList{QString(512, QLatin1Char('t')), "veg"};
        QTest::newRow("same name")
            << QStringLiteral("food") << RenameOutcome::Renamed << QStringList{"food", "veg"};
    }
    void renameTag() {
        QFETCH(QString, newName);
        QFETCH(RenameOutcome, outcome);
        QFETCH(QStringList, namesAfter);
        CardFixture f;
        f.card(QStringLiteral("apple"), {}, {QStringLiteral("food")});
        f.card(QStringLiteral("leek"), {}, {QStringLiteral("veg")});
        QCOMPARE(await(f.repo.renameTag(QStringLiteral("food"), newName)), outcome);
        QCOMPARE(tagNames(f), namesAfter);
        // The cards follow the tag's name.
        const QString expected =
            outcome == RenameOutcome::Renamed ? newName.trimmed() : QStringLiteral("food");
        const MetaCard apple = *await(f.repo.retrieveMetaCardById(
            f.text(QStringLiteral("select id from meta_card_rows where title = 'apple'"))));
        QCOMPARE(apple.tags(), QStringList{expected});
    }

    void renameProject_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<RenameOutcome>("outcome");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("trimmed") << QStringLiteral(" Thesis ") << RenameOutcome::Renamed
                                 << QStringLiteral("Thesis");
        QTest::newRow("empty") << QString() << RenameOutcome::EmptyName << QStringLiteral("Draft");
        QTest::newRow("another project's name")
            << QStringLiteral("Other ") << RenameOutcome::NameTaken << QStringLiteral("Draft");
        QTest::newRow("513 units") << QString(513, QLatin1Char('p')) << RenameOutcome::NameTooLong
                                   << QStringLiteral("Draft");
    }
    void renameProject() {
        QFETCH(QString, newName);
        QFETCH(RenameOutcome, outcome);
        QFETCH(QString, nameAfter);
        CardFixture f;
        ProjectRepository projects(f.db());
        const Project draft = Project::fromName(QStringLiteral("Draft"));
        await(projects.createOrUpdateProject(draft));
        await(projects.createOrUpdateProject(Project::fromName(QStringLiteral("Other"))));
        QSignalSpy raised(&projects.projectsWatch(), &ChangeCounter::changed);
        QCOMPARE(await(projects.renameProject(draft.id, newName)), outcome);
        QCOMPARE(await(projects.retrieveProjectById(draft.id)).name, nameAfter);
        QCOMPARE(raised.size(), outcome == RenameOutcome::Renamed ? 1 : 0);
        // The tree of a renamed project can still be saved.
        Project saved = await(projects.retrieveProjectById(draft.id));
        saved.addNewFolder(QStringLiteral("f"), {});
        await(projects.createOrUpdateProject(saved));
        QCOMPARE(await(projects.retrieveProjectById(draft.id)).tree.size(), 1);
    }

    void createProject_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RenameOutcome>("outcome");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("trimmed") << QStringLiteral("  Thesis ") << RenameOutcome::Created
                                 << QStringList{"Draft", "Thesis"};
        QTest::newRow("blanks") << QStringLiteral(" \t ") << RenameOutcome::EmptyName
                                << QStringList{"Draft"};
        QTest::newRow("taken after trimming")
            << QStringLiteral(" Draft  ") << RenameOutcome::NameTaken << QStringList{"Draft"};
        QTest::newRow("512 units") << QString(512, QLatin1Char('p')) << RenameOutcome::Created
                                   << QStringList{"Draft", QString(512, QLatin1Char('p'))};
        QTest::newRow("513 units") << QString(513, QLatin1Char('p')) << RenameOutcome::NameTooLong
                                   << QStringList{"Draft"};
    }
    void createProject() {
        QFETCH(QString, name);
        QFETCH(RenameOutcome, outcome);
        QFETCH(QStringList, namesAfter);
        CardFixture f;
        ProjectRepository projects(f.db());
        await(projects.createOrUpdateProject(Project::fromName(QStringLiteral("Draft"))));
        QSignalSpy raised(&projects.projectsWatch(), &ChangeCounter::changed);
        QCOMPARE(await(projects.createProject(name)), outcome);
        QStringList names;
        for (const Project& project : await(projects.listProjectsWithCounts()))
            names.append(project.name);
        names.sort();
        QCOMPARE(names, namesAfter);
        QCOMPARE(raised.size(), outcome == RenameOutcome::Created ? 1 : 0);
    }

    // Asked twice at once, the second finds the name taken instead of
    // running into the unique index.
    void createProjectTwiceAtOnce() {
        CardFixture f;
        ProjectRepository projects(f.db());
        QFuture<RenameOutcome> first = projects.createProject(QStringLiteral("Twin"));
        QFuture<RenameOutcome> second = projects.createProject(QStringLiteral(" Twin"));
        QCOMPARE(await(first), RenameOutcome::Created);
        QCOMPARE(await(second), RenameOutcome::NameTaken);
        QCOMPARE(await(projects.listProjectsWithCounts()).size(), 1);
    }

    // Before, the plain rename stored such a name and every later save of
    // the project's tree failed.
    void plainProjectRenameRefusesLongNames() {
        CardFixture f;
        ProjectRepository projects(f.db());
        const Project draft = Project::fromName(QStringLiteral("Draft"));
        await(projects.createOrUpdateProject(draft));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(projects.updateProjectNameById(
                                                     draft.id, QString(513, QLatin1Char('x')))));
        QCOMPARE(await(projects.retrieveProjectById(draft.id)).name, QStringLiteral("Draft"));
    }

    // The tag list is read again when only links change: the last card of
    // a tag trashed, restored, untagged.
    void tagCountsFollowTheLinks() {
        CardFixture f;
        ProjectRepository projects(f.db());
        TrashRepository trash(f.db());
        const MetaCard one = f.card(QStringLiteral("one"), {}, {QStringLiteral("x")});
        const MetaCard two = f.card(QStringLiteral("two"), {}, {QStringLiteral("y")});
        QList<Tag> tags;
        WatchSubscription sub =
            f.repo.watchListTagWithCounts(this, [&](QList<Tag> list) { tags = list; });
        QTRY_COMPARE(countOf(tags, QStringLiteral("x")), 1);

        await(deleteCardToTrash(f.db(), projects, one.id()));
        QTRY_COMPARE(countOf(tags, QStringLiteral("x")), 0);

        const QList<MetaCard> deleted =
            f.t.run([](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); });
        QCOMPARE(deleted.size(), 1);
        await(trash.restoreDeletedMetaCard(deleted.first()));
        QTRY_COMPARE(countOf(tags, QStringLiteral("x")), 1);

        MetaCard untagged = two;
        untagged.setTags({});
        await(f.repo.createOrUpdateMetaCard(untagged));
        QTRY_COMPARE(countOf(tags, QStringLiteral("y")), 0);
    }

    void projectCountsFollowMemberships() {
        CardFixture f;
        ProjectRepository projects(f.db());
        const MetaCard one = f.card(QStringLiteral("one"));
        const Project project = Project::fromName(QStringLiteral("P"));
        await(projects.createOrUpdateProject(project));
        QList<Project> listed;
        WatchSubscription sub =
            projects.watchListProjectsWithCounts(this, [&](QList<Project> list) { listed = list; });
        QTRY_COMPARE(listed.size(), 1);
        QCOMPARE(listed.first().count, 0);
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{one.id(), project.id, {}}}));
        QTRY_COMPARE(listed.first().count, 1);
        await(projects.deleteMetaCardOfProject(project.id, one.id()));
        QTRY_COMPARE(listed.first().count, 0);
    }
};

QTEST_GUILESS_MAIN(TestOrganisationRenames)
#include "tst_organisation_renames.moc"
