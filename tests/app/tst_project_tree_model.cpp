// The project screen's row model: after each edit of the tree its rows are
// those of a model built afresh, reached with the signals a view can follow
// (checked by QAbstractItemModelTester), and the common edits move rows
// instead of resetting the view.
#include "app/projects/ProjectTreeModel.h"
#include "core/project/Project.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace lumidex;

namespace {

struct Fixture {
    Project project = Project::fromName(QStringLiteral("p"));
    QHash<QString, MetaCard> cards;

    // Folders "F0".."F<n-1>" of `perFolder` cards titled "<folder>.<card>".
    Fixture(int folders, int perFolder) {
        for (int f = 0; f < folders; ++f) {
            TreeNode folder = TreeNode::folder(QStringLiteral("F%1").arg(f), QString());
            for (int c = 0; c < perFolder; ++c) {
                MetaCard card(MetaCard::Init{.title = QStringLiteral("%1.%2").arg(f).arg(c),
                                             .content = QStringLiteral("body\nof %1").arg(c)});
                cards.insert(card.id(), card);
                folder.children.append(TreeNode::metaCard(card.id()));
            }
            project.tree.append(folder);
        }
    }
};

QStringList rowsOf(const ProjectTreeModel& model) {
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QVariantMap row = model.rowAt(i);
        rows.append(QStringLiteral("%1 %2 f%3 c%4 n%5 %6")
                        .arg(row.value("isFolder").toBool() ? "folder" : "card",
                             row.value("title").toString())
                        .arg(row.value("folderIndex").toInt())
                        .arg(row.value("cardIndex").toInt())
                        .arg(row.value("cardCount").toInt())
                        .arg(row.value("expanded").toBool() ? "open" : "closed"));
    }
    return rows;
}

using Edit = std::function<void(Project&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestProjectTreeModel : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowEdits_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("resets"); // whether the view may be reset
        QTest::newRow("card down in its folder")
            << Edit([](Project& p) { p.onCardReorder(0, 1, 2, 1); }) << false;
        QTest::newRow("card up in its folder")
            << Edit([](Project& p) { p.onCardReorder(2, 1, 0, 1); }) << false;
        QTest::newRow("card to a later folder")
            << Edit([](Project& p) { p.onCardReorder(1, 0, 3, 3); }) << false;
        QTest::newRow("card to an earlier folder")
            << Edit([](Project& p) { p.onCardReorder(0, 3, 0, 0); }) << false;
        QTest::newRow("first folder to the end")
            << Edit([](Project& p) { p.onFolderReorder(0, 3); }) << false;
        QTest::newRow("last folder to the top")
            << Edit([](Project& p) { p.onFolderReorder(3, 0); }) << false;
        QTest::newRow("folder closed")
            << Edit([](Project& p) { p.setFolderExpansion(p.tree[2].id, false); }) << false;
        QTest::newRow("card removed")
            << Edit([](Project& p) { p.deleteMetaCardFromFolder(p.tree[1].children[1].id); })
            << false;
        QTest::newRow("folder added and renamed") << Edit([](Project& p) {
            p.addNewFolder(QStringLiteral("new"), QStringLiteral("d"));
            p.editFolder(p.tree[2].id, QStringLiteral("renamed"), QString());
        }) << false;
        QTest::newRow("all folders reversed")
            << Edit([](Project& p) { std::reverse(p.tree.begin(), p.tree.end()); }) << true;
    }
    void rowsFollowEdits() {
        QFETCH(Edit, edit);
        QFETCH(bool, resets);
        Fixture f(4, 30);
        ProjectTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTree(f.project.tree, f.cards);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);

        edit(f.project);
        model.setTree(f.project.tree, f.cards);
        ProjectTreeModel fresh;
        fresh.setTree(f.project.tree, f.cards);
        QCOMPARE(rowsOf(model), rowsOf(fresh));
        if (!resets)
            QCOMPARE(resetSpy.count(), 0);
    }

    void oneMoveForADraggedFolder() {
        Fixture f(3, 50);
        ProjectTreeModel model;
        model.setTree(f.project.tree, f.cards);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        f.project.onFolderReorder(0, 2);
        model.setTree(f.project.tree, f.cards);
        QCOMPARE(moved.count(), 1);
        // Rows 0..50 (the folder and its cards) went after the other two folders.
        QCOMPARE(moved.first().at(1).toInt(), 0);
        QCOMPARE(moved.first().at(2).toInt(), 50);
        QCOMPARE(moved.first().at(4).toInt(), 153);
    }

    void hiddenAndMissingCards() {
        Fixture f(2, 3);
        f.project.setFolderExpansion(f.project.tree[0].id, false);
        // An entry naming a card the project no longer has is not shown or counted.
        f.project.tree[1].children.append(TreeNode::metaCard(QStringLiteral("gone")));
        ProjectTreeModel model;
        model.setTree(f.project.tree, f.cards);
        QCOMPARE(rowsOf(model), (QStringList{"folder F0 f0 c-1 n3 closed",
                                             "folder F1 f1 c-1 n3 open", "card 1.0 f1 c0 n0 open",
                                             "card 1.1 f1 c1 n0 open", "card 1.2 f1 c2 n0 open"}));
        QCOMPARE(model.rowOf(f.project.tree[1].children[2].id), 4);
        QCOMPARE(model.headerRow(1), 1);
        QCOMPARE(model.headerRow(2), -1);
        QCOMPARE(model.rowAt(4).value("subtitle").toString(), QStringLiteral("body of 2"));
        QVERIFY(model.rowAt(5).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProjectTreeModel)
#include "tst_project_tree_model.moc"
