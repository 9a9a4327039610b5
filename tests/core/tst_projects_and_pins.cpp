/*
 * Checks the project tree model, its JSON text form, the project repository, the config service
 * and the pinning of tags and projects. Two helpers let data rows state a tree compactly as a
 * FolderList of folder titles with card ids, and read a folder back as a list of ids. Model tests
 * work on Project values directly. Repository and config tests run against a CardFixture database,
 * await the futures those calls return, and use watch counters to count writes. Several tests
 * cover recovery: a tree that fails to decode marks its project damaged, and stray top-level nodes
 * are folded into "New added".
 */
#include "support/CardFixture.h"

#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/project/Project.h"
#include "core/repositories/ProjectRepository.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

using FolderList = QList<QPair<QString, QStringList>>;

// Returns only the direct children's ids, in order, so a folder's contents compare as a plain
// QStringList; grandchildren are not visited.
QStringList childIds(const TreeNode& folder) {
    QStringList ids;
    for (const TreeNode& entry : folder.children)
        ids.append(entry.id);
    return ids;
}

// Every project built here is named "p" and gets one top-level folder per pair, in list order,
// holding one meta-card node per id; the folder's second argument is left empty.
Project projectWithFolders(const FolderList& folders) {
    Project project = Project::fromName(QStringLiteral("p"));
    for (const auto& [title, ids] : folders) {
        TreeNode folder = TreeNode::folder(title, QString());
        for (const QString& id : ids)
            folder.children.append(TreeNode::metaCard(id));
        project.tree.append(folder);
    }
    return project;
}

} // namespace

class TestProjectsAndPins : public QObject {
    Q_OBJECT
private slots:
    // The rows show several rules. Syncing keeps folders even when they become empty and drops ids
    // missing from cardIds. New ids go into a "New added" folder that ends up first, ahead of the
    // cards it already held. Each id is added once: "n" is given twice in the last row but appears
    // once.
    void treeSync_data() {
        QTest::addColumn<FolderList>("before");
        QTest::addColumn<QStringList>("cardIds");
        QTest::addColumn<FolderList>("after");
        using Tree = FolderList;
        QTest::newRow("empty stays empty") << Tree{} << QStringList{} << Tree{};
        QTest::newRow("empty tree gets New added")
            << Tree{} << QStringList{"c", "a", "b"} << Tree{{"New added", {"c", "a", "b"}}};
        QTest::newRow("no cards empties every folder")
            << Tree{{"f", {"a"}}, {"g", {"b"}}} << QStringList{} << Tree{{"f", {}}, {"g", {}}};
        QTest::newRow("removed card leaves an empty folder")
            << Tree{{"f", {"a"}}, {"g", {"b"}}} << QStringList{"b"}
            << Tree{{"f", {}}, {"g", {"b"}}};
        QTest::newRow("New added in third place moves up")
            << Tree{{"f", {"a"}}, {"g", {}}, {"New added", {"b"}}} << QStringList{"n", "a", "b"}
            << Tree{{"New added", {"n", "b"}}, {"f", {"a"}}, {"g", {}}};
        QTest::newRow("no New added folder yet") << Tree{{"f", {"a"}}} << QStringList{"a", "n", "n"}
                                                 << Tree{{"New added", {"n"}}, {"f", {"a"}}};
    }
    void treeSync() {
        QFETCH(FolderList, before);
        QFETCH(QStringList, cardIds);
        QFETCH(FolderList, after);
        Project project = projectWithFolders(before);
        // The result refers to the project's own tree, so it stays valid while project lives; the
        // size check comes first so the loop cannot index past either list.
        const QList<TreeNode>& tree = project.syncTreeWithCards(cardIds);
        QCOMPARE(tree.size(), after.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            QCOMPARE(tree[i].folderName(), after[i].first);
            QCOMPARE(childIds(tree[i]), after[i].second);
        }
    }

    // Trace: after addNewFolder the tree is [zero, one{a,b}, two{c}]. Folder one is collapsed and
    // two is renamed "deux". The card at folder 1, position 1 (b) moves to position 0 of folder 2,
    // giving deux{b,c}. Moving folder 0 to index 2 then yields [one{a}, deux{b,c}, zero].
    void treeTextRoundTrip() {
        Project project = projectWithFolders({{"one", {"a", "b"}}, {"two", {"c"}}});
        project.addNewFolder(QStringLiteral("zero"), QStringLiteral("first"));
        project.setFolderExpansion(project.tree[1].id, false);
        project.editFolder(project.tree[2].id, QStringLiteral("deux"), QStringLiteral("d"));
        project.onCardReorder(1, 1, 0, 2);
        project.onFolderReorder(0, 2);

        const QString text = encodeTree(project.tree);
        // The encoder writes "id" as the first key of each node.
        QVERIFY(text.startsWith(QStringLiteral("[{\"id\":")));
        // Folder properties are written in the fixed order title, description, expanded; "one"
        // still has the empty description it was built with.
        QVERIFY(text.contains(QStringLiteral(
            "\"properties\":{\"title\":\"one\",\"description\":\"\",\"expanded\":false}")));
        // Meta-card nodes are written with empty properties and children rather than omitting
        // those keys.
        QVERIFY(text.contains(
            QStringLiteral("\"type\":\"meta_card\",\"properties\":{},\"children\":[]")));
        // Decoding must give an equal tree, and re-encoding must give identical text, so the
        // encoding is stable.
        QCOMPARE(decodeTree(text), project.tree);
        QCOMPARE(encodeTree(decodeTree(text)), text);
        QCOMPARE(childIds(project.tree[1]), (QStringList{"b", "c"}));
        QCOMPARE(project.tree[2].folderName(), QStringLiteral("zero"));

        // The card is found by id wherever it sits, here in "deux" at index 1.
        project.deleteMetaCardFromFolder(QStringLiteral("b"));
        QCOMPARE(childIds(project.tree[1]), QStringList{"c"});
        // An unknown folder id is ignored rather than raising.
        project.removeEmptyFolder(QStringLiteral("nope"));
        QCOMPARE(project.tree.size(), 3);
    }

    // Decoding is lenient about missing values and strict about structure. A null id is replaced
    // with a new 21-character id, and absent properties or children become empty. An empty string
    // decodes to an empty list. A top level that is not an array, an entry that is not an object,
    // or a node with no type all throw.
    void lenientAndStrictDecoding() {
        const QList<TreeNode> tree =
            decodeTree(QStringLiteral("[{\"type\":\"folder\",\"id\":null}]"));
        QCOMPARE(tree.size(), 1);
        QCOMPARE(tree[0].id.size(), 21);
        QVERIFY(tree[0].properties.isEmpty() && tree[0].children.isEmpty());
        QVERIFY(decodeTree(QString()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, decodeTree(QStringLiteral("{}")));
        QVERIFY_THROWS_EXCEPTION(std::exception, decodeTree(QStringLiteral("[1]")));
        QVERIFY_THROWS_EXCEPTION(std::exception, decodeTree(QStringLiteral("[{\"id\":\"x\"}]")));
        // folderName is only valid on folders; asking a card node for it throws std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TreeNode::metaCard("x").folderName());
    }

    // Expected layout: the project name as "#", each folder as "##" and then its description if
    // set, each card as "###" title and then its content verbatim. Parts are separated by a blank
    // line, with no trailing newline. A folder without cards still gets its heading.
    void markdown() {
        Project project = projectWithFolders({{"empty folder", {}}, {"cards", {"a", "b"}}});
        project.name = QStringLiteral("Book");
        project.tree[1].properties.set(QStringLiteral("description"), QStringLiteral("about"));
        const QHash<QString, MetaCard> cards{
            {"a", MetaCard(MetaCard::Init{.title = "A", .content = "alpha *x*"})},
            {"b", MetaCard(MetaCard::Init{.title = "B", .content = "beta"})}};
        QCOMPARE(project.toMarkdown(cards),
                 QStringLiteral("# Book\n\n## empty folder\n\n## cards\n\nabout\n\n### A\n\nalpha "
                                "*x*\n\n### B\n\nbeta"));
    }

    // Ids with no entry in the cards hash are skipped entirely, leaving no heading or gap.
    void markdownLeavesOutCardsThatNoLongerExist() {
        Project project = projectWithFolders({{"f", {"gone", "a", "also gone"}}});
        project.name = QStringLiteral("Book");
        const QHash<QString, MetaCard> cards{
            {"a", MetaCard(MetaCard::Init{.title = "A", .content = "alpha"})}};
        QCOMPARE(project.toMarkdown(cards), QStringLiteral("# Book\n\n## f\n\n### A\n\nalpha"));
    }

    // Indexes out of range leave the tree as it was instead of corrupting it.
    void reordersOutOfRange_data() {
        QTest::addColumn<QList<int>>("args"); // two: a folder move; four: a card move
        QTest::addColumn<bool>("applied");
        QTest::addColumn<FolderList>("after");
        using Tree = FolderList;
        const Tree unchanged{{"f", {"a", "b"}}, {"g", {"c"}}};
        // With two folders, index 1 is the last valid target and index 2 is refused.
        QTest::newRow("folder to the end")
            << QList<int>{0, 1} << true << Tree{{"g", {"c"}}, {"f", {"a", "b"}}};
        QTest::newRow("folder past the end") << QList<int>{0, 2} << false << unchanged;
        QTest::newRow("folder from nowhere") << QList<int>{-1, 0} << false << unchanged;
        QTest::newRow("card to the end of its folder")
            << QList<int>{0, 0, 1, 0} << true << Tree{{"f", {"b", "a"}}, {"g", {"c"}}};
        QTest::newRow("card past the end of its folder")
            << QList<int>{0, 0, 2, 0} << false << unchanged;
        // Moving to another folder may target one past its last card: g holds one card, so index 1
        // appends. Within the card's own folder the same index 2 is refused.
        QTest::newRow("card after the last of another folder")
            << QList<int>{0, 0, 1, 1} << true << Tree{{"f", {"b"}}, {"g", {"c", "a"}}};
        QTest::newRow("card past the end of another folder")
            << QList<int>{0, 0, 2, 1} << false << unchanged;
        // Folder 1 holds a single card, so source position 1 does not exist.
        QTest::newRow("card that is not there") << QList<int>{1, 1, 0, 0} << false << unchanged;
        QTest::newRow("card into a missing folder") << QList<int>{0, 0, 0, 2} << false << unchanged;
    }
    void reordersOutOfRange() {
        QFETCH(QList<int>, args);
        QFETCH(bool, applied);
        QFETCH(FolderList, after);
        Project project = projectWithFolders({{"f", {"a", "b"}}, {"g", {"c"}}});
        // Two arguments select a folder move and four select a card move; both calls report
        // whether the change was applied.
        const bool result = args.size() == 2
                                ? project.onFolderReorder(args[0], args[1])
                                : project.onCardReorder(args[0], args[1], args[2], args[3]);
        QCOMPARE(result, applied);
        QCOMPARE(project.tree.size(), after.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            QCOMPARE(project.tree[i].folderName(), after[i].first);
            QCOMPARE(childIds(project.tree[i]), after[i].second);
        }
    }

    void repositoryListsCountsAndMembers() {
        CardFixture f;
        ProjectRepository projects(f.db());
        const MetaCard a = f.card(QStringLiteral("a"));
        const MetaCard b = f.card(QStringLiteral("b"));
        // The padded name is listed as "full" further down, so its surrounding blanks do not
        // survive the save and list path.
        Project full = Project::fromName(QStringLiteral("  full  "));
        const Project empty = Project::fromName(QStringLiteral("empty"));
        await(projects.createOrUpdateProject(empty));
        await(projects.createOrUpdateProject(full));
        // "full" saved a minute after "empty", both before any save to come.
        const auto stamp = [&f](const Project& project, int minute) {
            // Both created and updated times are set to the given minute of one fixed hour, which
            // fixes the list order independently of real save timing.
            const QDateTime time(QDate(2024, 1, 1), QTime(10, minute));
            f.setTimes(QStringLiteral("project_rows"), QStringLiteral("id = ?"), project.id, time,
                       time);
        };
        stamp(empty, 0);
        stamp(full, 1);
        // Two project saves have been made, so the counter reads 2.
        QCOMPARE(projects.projectsWatch().value(), 2);
        // The first batch repeats the pair (a, full), and the second call saves it again. The
        // counter still ends at 2, one per batch call, and the project's count below stays 2, so
        // repeated pairs do not add members.
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{a.id(), full.id, std::nullopt},
                                                              {b.id(), full.id, std::nullopt},
                                                              {a.id(), full.id, std::nullopt}}));
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{a.id(), full.id, std::nullopt}}));
        QCOMPARE(projects.metaCardsWatch().value(), 2);

        QList<QList<Project>> lists;
        WatchSubscription sub = projects.watchListProjectsWithCounts(
            this, [&](QList<Project> list) { lists.append(list); });
        // The watch delivers its first list asynchronously, so the test polls until it arrives.
        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(lists.last().size(), 2);
        // Projects are listed most recently saved first: "full" at minute 1 precedes "empty" at
        // minute 0, and a project with no cards is still listed with count 0.
        QCOMPARE(lists.last()[0].name, QStringLiteral("full"));
        QCOMPARE(lists.last()[0].count, 2);
        QCOMPARE(lists.last()[1].count, 0);

        // Renaming does not move it; saving the tree does.
        await(projects.updateProjectNameById(empty.id, QStringLiteral("renamed")));
        QTRY_COMPARE(lists.last()[1].name, QStringLiteral("renamed"));
        // The row is read inside a transaction and rebuilt into a Project before it is saved
        // again.
        await(projects.createOrUpdateProject(Project::fromRow(
            f.t.run([&](DbSession& s) { return s.retrieveProjectsById(empty.id); }))));
        QTRY_COMPARE(lists.last()[0].name, QStringLiteral("renamed"));

        // The result follows the order of the cards passed in, b before a, not the insertion
        // order.
        QCOMPARE(titlesOf(await(projects.listMetaCardsByProjectId(full.id, {b, a}))),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        // A different project that reuses an existing name counts as a duplicate.
        QCOMPARE(
            await(projects.hasDuplicatedProjectName(Project::fromName(QStringLiteral("full")))),
            true);
        // Deleting a project removes all of its membership rows but keeps the cards themselves;
        // loading the deleted project throws.
        await(projects.deleteProject(full.id));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_project_rows")), 0);
        QVERIFY(await(f.repo.retrieveMetaCardById(a.id())));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(projects.retrieveProjectById(full.id)));
    }

    void configSetGetAndCounter() {
        CardFixture f;
        ConfigRepository repository(f.db());
        ConfigService config(repository);
        // A key that was never set reads as an empty QString rather than failing.
        QCOMPARE(await(config.get(QStringLiteral("missing"))), QString());
        await(config.set(QStringLiteral("k"), QStringLiteral("v1")));
        QCOMPARE(config.watch().value(), 1);
        QCOMPARE(await(config.get(QStringLiteral("k"))), QStringLiteral("v1"));
        // Even without awaiting, this set is visible to the next get, so the service applies calls
        // in the order they are made.
        config.set(QStringLiteral("k"), QStringLiteral("v2")); // not awaited
        QCOMPARE(await(config.get(QStringLiteral("k"))), QStringLiteral("v2"));
        // The repository has seen both writes, so the service's counter and the repository's
        // agree.
        QCOMPARE(repository.watch().value(), 2);
        // A change made behind the service's back reaches its watched map.
        await(f.db().run([](DbSession& s) {
            ConfigRepository::createOrUpdate(s, QStringLiteral("k"), QStringLiteral("outside"));
        }));
        QTRY_COMPARE(await(config.get(QStringLiteral("k"))), QStringLiteral("outside"));
    }

    void pinOrder() {
        CardFixture f;
        ConfigRepository repository(f.db());
        ConfigService config(repository);
        QVERIFY(await(pinnedTags(config)).isEmpty());
        // Pins are stored comma-joined, newest first: pinning b after a stores "b,a".
        await(pinTag(config, QStringLiteral("a")));
        QCOMPARE(await(config.get(kTagStickToTopIds)), QStringLiteral("a"));
        await(pinTag(config, QStringLiteral("b")));
        QCOMPARE(await(config.get(kTagStickToTopIds)), QStringLiteral("b,a"));
        await(unpinTag(config, QStringLiteral("a")));
        QCOMPARE(await(config.get(kTagStickToTopIds)), QStringLiteral("b"));
        const int before = config.watch().value();
        // Unpinning an absent id leaves the value unchanged but still performs a write, as the
        // counter rising by one shows.
        await(unpinTag(config, QStringLiteral("zz")));
        QCOMPARE(await(config.get(kTagStickToTopIds)), QStringLiteral("b"));
        QCOMPARE(config.watch().value(), before + 1);
        await(unpinTag(config, QStringLiteral("b")));
        QCOMPARE(await(config.get(kTagStickToTopIds)), QString());

        // Empty segments from leading, trailing or doubled commas are dropped when reading.
        await(config.set(kProjectStickToTopIds, QStringLiteral(",a,,b,")));
        QCOMPARE(await(pinnedProjects(config)), (QStringList{"a", "b"}));
        // Items whose key is pinned come first, in pin order, and pinned ids that are not present
        // ("gone") are skipped. The remaining items keep their original order.
        QCOMPARE(pinnedFirst(QStringList{"x", "a", "y", "b"}, QStringList{"b", "gone", "a"},
                             [](const QString& s) { return s; }),
                 (QStringList{"b", "a", "x", "y"}));
    }

    // A fast second click pins again before the first pin is read back: the
    // list must not hold an id twice, or one unpin would leave it pinned.
    // Repeats stored by earlier versions read (and are written back) once.
    void pinAndUnpinChangeNothingTwice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("steps"); // "+id" pins, "-id" unpins
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QStringList>("pinnedAfter");
        QTest::newRow("pinning twice") << "" << QStringList{"+a", "+a"} << "a" << QStringList{"a"};
        QTest::newRow("one unpin after two pins")
            << "" << QStringList{"+a", "+a", "-a"} << "" << QStringList{};
        // Re-pinning an id that is already pinned leaves it in place instead of moving it to the
        // front.
        QTest::newRow("pinning a pinned id keeps its place")
            << "b,a" << QStringList{"+a"} << "b,a" << QStringList{"b", "a"};
        QTest::newRow("unpinning an absent id")
            << "b" << QStringList{"-zz"} << "b" << QStringList{"b"};
        // Reading drops repeats, but with no write the stored text stays as it was.
        QTest::newRow("stored repeats read once")
            << "a,b,a,b" << QStringList{} << "a,b,a,b" << QStringList{"a", "b"};
        QTest::newRow("one unpin clears a stored repeat")
            << "a,b,a" << QStringList{"-a"} << "b" << QStringList{"b"};
        // The new id goes first and the rest follow once each, in first-seen order: "b,a,b" plus c
        // becomes "c,b,a".
        QTest::newRow("a pin writes the list back without repeats")
            << "b,a,b" << QStringList{"+c"} << "c,b,a" << QStringList{"c", "b", "a"};
    }
    void pinAndUnpinChangeNothingTwice() {
        QFETCH(QString, stored);
        QFETCH(QStringList, steps);
        QFETCH(QString, storedAfter);
        QFETCH(QStringList, pinnedAfter);
        CardFixture f;
        ConfigRepository repository(f.db());
        ConfigService config(repository);
        // Seeds the stored value before any step runs.
        await(config.set(kTagStickToTopIds, stored));
        // Started together, as two clicks would start them.
        QList<QFuture<void>> writes;
        for (const QString& step : steps) {
            const QString id = step.mid(1);
            // Every future is started before any is awaited, so the writes overlap as rapid clicks
            // would.
            writes.append(step.startsWith(QLatin1Char('+')) ? pinTag(config, id)
                                                            : unpinTag(config, id));
        }
        // Each write is awaited in the order it was started before the results are read.
        for (QFuture<void>& write : writes)
            await(write);
        QCOMPARE(await(config.get(kTagStickToTopIds)), storedAfter);
        QCOMPARE(await(pinnedTags(config)), pinnedAfter);
    }

    // A tree that does not decode marks its own project damaged (name and
    // count kept); the other projects list and load as usual.
    void badTreeBesideAGoodOne_data() {
        QTest::addColumn<QString>("badTree");
        QTest::newRow("not json") << QStringLiteral("[{\"id\": ");
        QTest::newRow("an object") << QStringLiteral("{}");
        QTest::newRow("a number in the list") << QStringLiteral("[1]");
        QTest::newRow("a node without a type") << QStringLiteral("[{\"id\":\"x\"}]");
        QTest::newRow("a child that is not an object")
            << QStringLiteral("[{\"type\":\"folder\",\"children\":[true]}]");
    }
    // The good project's tree holds card a, placed by sync into a "New added" folder. The bad
    // project's tree is then replaced with raw SQL, which bypasses the encoder so broken text can
    // be stored.
    void badTreeBesideAGoodOne() {
        QFETCH(QString, badTree);
        CardFixture f;
        ProjectRepository projects(f.db());
        const MetaCard a = f.card(QStringLiteral("a"));
        const MetaCard b = f.card(QStringLiteral("b"));
        Project good = Project::fromName(QStringLiteral("good"));
        good.syncTreeWithCards({a.id()});
        const Project bad = Project::fromName(QStringLiteral("bad"));
        await(projects.createOrUpdateProject(good));
        await(projects.createOrUpdateProject(bad));
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{a.id(), good.id, std::nullopt},
                                                              {a.id(), bad.id, std::nullopt},
                                                              {b.id(), bad.id, std::nullopt}}));
        f.t.run([&](DbSession& s) {
            Statement update = s.connection().prepare(
                QStringLiteral("update project_rows set tree = ?1 where id = ?2"));
            update.bind(1, badTree);
            update.bind(2, bad.id);
            update.execute();
        });

        QHash<QString, Project> listed;
        for (const Project& project : await(projects.listProjectsWithCounts()))
            listed.insert(project.name, project);
        // Both projects are still listed. The bad one keeps its name and member count of 2 but has
        // an empty tree and the damaged flag.
        QCOMPARE(listed.size(), 2);
        QVERIFY(listed[QStringLiteral("bad")].damaged);
        QCOMPARE(listed[QStringLiteral("bad")].count, 2);
        QVERIFY(listed[QStringLiteral("bad")].tree.isEmpty());
        QVERIFY(!listed[QStringLiteral("good")].damaged);
        QCOMPARE(listed[QStringLiteral("good")].tree, good.tree);

        const Project loaded = await(projects.retrieveProjectById(bad.id));
        QVERIFY(loaded.damaged);
        QCOMPARE(loaded.name, QStringLiteral("bad"));
        QVERIFY(!await(projects.retrieveProjectById(good.id)).damaged);

        // Saved as it is, it would overwrite the stored text with nothing.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(projects.createOrUpdateProject(loaded)));
        // The refused save left the broken text untouched in the database.
        QCOMPARE(f.text(QStringLiteral("select tree from project_rows where name = 'bad'")),
                 badTree);

        // Reset: one "New added" folder holding the cards given.
        Project reset = loaded;
        // resetTree clears the damaged flag and replaces the tree with one "New added" folder
        // holding the given ids in the order given.
        reset.resetTree({b.id(), a.id()});
        QVERIFY(!reset.damaged);
        await(projects.createOrUpdateProject(reset));
        const Project repaired = await(projects.retrieveProjectById(bad.id));
        QVERIFY(!repaired.damaged);
        QCOMPARE(repaired.tree.size(), 1);
        QCOMPARE(repaired.tree[0].folderName(), newAddedFolderTitle());
        QCOMPARE(childIds(repaired.tree[0]), (QStringList{b.id(), a.id()}));
    }

    // Resetting with no cards still produces the single, empty "New added" folder.
    void resetWithoutCardsLeavesTheFolderToFill() {
        Project project = Project::fromName(QStringLiteral("p"));
        project.damaged = true;
        project.resetTree({});
        QVERIFY(!project.damaged);
        QCOMPARE(project.tree.size(), 1);
        QCOMPARE(project.tree[0].folderName(), newAddedFolderTitle());
        QVERIFY(project.tree[0].children.isEmpty());
    }

    // Nodes outside any folder at the top of a stored tree are moved into
    // "New added" on load, so that nothing asks a card entry for its folder
    // name.
    void strayTopLevelNodesMoveIntoNewAdded_data() {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<FolderList>("folders");
        using Tree = FolderList;
        // Builds one node's JSON, with a title property only when a title is given and meta_card
        // children for the listed ids.
        const auto node = [](const QString& id, const QString& type, const QString& title = {},
                             const QStringList& children = {}) {
            QStringList kids;
            for (const QString& child : children)
                kids.append(QStringLiteral("{\"id\":\"%1\",\"type\":\"meta_card\"}").arg(child));
            return QStringLiteral("{\"id\":\"%1\",\"type\":\"%2\",\"properties\":{%3},"
                                  "\"children\":[%4]}")
                .arg(id, type,
                     title.isEmpty() ? QString() : QStringLiteral("\"title\":\"%1\"").arg(title),
                     kids.join(QLatin1Char(',')));
        };
        // Joins node texts into a JSON array.
        const auto list = [](const QStringList& nodes) {
            return QLatin1Char('[') + nodes.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        QTest::newRow("a card before a folder")
            << list({node("c", "meta_card"), node("f", "folder", "f", {"a"})})
            << Tree{{"New added", {"c"}}, {"f", {"a"}}};
        // Stray cards join the existing "New added" folder where it stands, in stored order, ahead
        // of the folder's own children, so c and d come before b.
        QTest::newRow("cards join New added where it stands, first")
            << list({node("f", "folder", "f", {"a"}), node("c", "meta_card"),
                     node("n", "folder", "New added", {"b"}), node("d", "meta_card")})
            << Tree{{"f", {"a"}}, {"New added", {"c", "d", "b"}}};
        // A stray card whose id some folder already holds is dropped rather than doubled.
        QTest::newRow("a card some folder holds is not doubled")
            << list({node("a", "meta_card"), node("f", "folder", "f", {"a"})})
            << Tree{{"f", {"a"}}};
        // A node of an unknown type is treated as a stray and moved like a card.
        QTest::newRow("a node of an unknown type")
            << list({node("x", "note")}) << Tree{{"New added", {"x"}}};
        QTest::newRow("only folders: unchanged")
            << list({node("f", "folder", "f", {"a"}), node("g", "folder", "g")})
            << Tree{{"f", {"a"}}, {"g", {}}};
    }
    void strayTopLevelNodesMoveIntoNewAdded() {
        QFETCH(QString, tree);
        QFETCH(FolderList, folders);
        // A raw row is built by hand so that fromRow decodes the stored text exactly as loading
        // would.
        ProjectRow row;
        row.id = QStringLiteral("p");
        row.name = QStringLiteral("p");
        row.tree = tree;
        const Project project = Project::fromRow(row);
        QVERIFY(!project.damaged);
        QCOMPARE(project.tree.size(), folders.size());
        for (qsizetype i = 0; i < folders.size(); ++i) {
            QVERIFY(project.tree[i].isFolder());
            QCOMPARE(project.tree[i].folderName(), folders[i].first);
            QCOMPARE(childIds(project.tree[i]), folders[i].second);
        }
    }
};

QTEST_GUILESS_MAIN(TestProjectsAndPins)
#include "tst_projects_and_pins.moc"
