// The project screen in the real application: the automatic "New added"
// folder, drags with the mouse by the handles (also while the tree is read
// again), keyboard moves, moving a card through the dialog, removing cards,
// the folder forms, copying as Markdown, the backup request on close,
// projects that cannot be loaded or whose folders are damaged, and stored
// trees with nodes outside the folders.
#include "support/AppHarness.h"

#include "app/home/HomeController.h"
#include "app/projects/CardsOfProjectController.h"
#include "app/projects/ProjectTreeModel.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/db/SqliteConnection.h"
#include "core/editing/DeleteCard.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/BackupRequests.h"
#include "core/util/ServiceRegistry.h"

#include <QClipboard>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Folder names with the titles of their cards, top to bottom.
using Layout = QList<QPair<QString, QStringList>>;

QQuickItem* child(QQuickItem* item, const QString& objectName) {
    if (!item)
        return nullptr;
    for (QQuickItem* c : item->childItems()) {
        if (c->objectName() == objectName && c->isVisible())
            return c;
        if (QQuickItem* found = child(c, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

class TestAppProjectCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600, 800);
        QString longContent;
        for (int i = 0; longContent.size() < 2600; ++i)
            longContent += QStringLiteral("line %1 of a long card\n").arg(i);
        longContent += QStringLiteral("the very end");
        // Each card one minute newer than the one before: the shared list
        // holds them newest first.
        const auto cards = m_app.createCards({
            {"Alpha", "alpha body\nsecond line"},
            {"Beta", "beta body"},
            {"Gamma", "gamma body"},
            {"Delta", "delta body"},
            {"Epsilon", "epsilon body"},
            {"Long", longContent},
        });
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        m_longContent = longContent;
        QVERIFY(m_app.waitForCardCount(6));
        QTRY_COMPARE(GlobalState::instance().cardCount(), 6);
    }

    void emptyTreeShowsNewAddedAndIsStoredOnTheFirstEdit() {
        const QString id = makeProject("Plain", {}, {"Alpha", "Beta", "Gamma"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        // The shared list's order: newest first.
        QCOMPARE(layout(c), QStringLiteral("New added[Gamma,Beta,Alpha]"));
        QTRY_COMPARE(headerTitles(), QStringList{"New added(3)"});
        QCOMPARE(cardTitles(), (QStringList{"Gamma", "Beta", "Alpha"}));
        QCOMPARE(titleText(), QStringLiteral("Plain(3)"));
        QTest::qWait(100);
        QVERIFY(stored(id).tree.isEmpty());
        QVERIFY(!c->modified());

        // A card added from elsewhere (no change of the shared list) comes in first.
        await(projects().batchCreateOrUpdateMetaCardProjectRow(
            {MetaCardProject{m_ids.value("Delta"), id, {}}}));
        QTRY_COMPARE(layout(c), QStringLiteral("New added[Delta,Gamma,Beta,Alpha]"));
        QTRY_COMPARE(titleText(), QStringLiteral("Plain(4)"));
        QVERIFY(stored(id).tree.isEmpty());

        // Closing the folder is an edit: stored, and its cards leave the list.
        m_app.click(child(header("New added"), QStringLiteral("folderExpandButton")));
        QTRY_VERIFY(cardTitles().isEmpty());
        QTRY_COMPARE(stored(id).tree.size(), 1);
        const Project saved = stored(id);
        QCOMPARE(saved.tree[0].properties.value(QStringLiteral("expanded")), QJsonValue(false));
        QCOMPARE(saved.tree[0].children.size(), 4);
        QVERIFY(c->modified());
        m_app.click(child(header("New added"), QStringLiteral("folderExpandButton")));
        QTRY_COMPARE(cardTitles().size(), 4);
        backHome();
    }

    void dragsWithTheMouse() {
        const QString id =
            makeProject("Arranged", {{"X", {"Alpha", "Beta"}}, {"Y", {"Gamma"}}, {"Z", {}}},
                        {"Alpha", "Beta", "Gamma"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(headerTitles(), (QStringList{"X(2)", "Y(1)", "Z(0)"}));

        // Within a folder: Beta onto the upper half of Alpha.
        dragTo(handleOf(cardRow("Beta")), cardRow("Alpha"), 0.25);
        QTRY_COMPARE(layout(c), QStringLiteral("X[Beta,Alpha] Y[Gamma] Z[]"));
        QTRY_COMPARE(storedLayout(id), layout(c));

        // Into another, empty folder: Alpha onto Z's header.
        dragTo(handleOf(cardRow("Alpha")), header("Z"), 0.5);
        QTRY_COMPARE(layout(c), QStringLiteral("X[Beta] Y[Gamma] Z[Alpha]"));
        QTRY_COMPARE(storedLayout(id), layout(c));

        // Into a closed folder: first in it.
        m_app.click(child(header("X"), QStringLiteral("folderExpandButton")));
        QTRY_VERIFY(!cardTitles().contains(QStringLiteral("Beta")));
        dragTo(handleOf(cardRow("Gamma")), header("X"), 0.5);
        QTRY_COMPARE(layout(c), QStringLiteral("X[Gamma,Beta] Y[] Z[Alpha]"));
        m_app.click(child(header("X"), QStringLiteral("folderExpandButton")));
        QTRY_COMPARE(cardTitles(), (QStringList{"Gamma", "Beta", "Alpha"}));

        // A folder above the first one, by the upper half of its header.
        dragTo(handleOf(header("Z")), header("X"), 0.25);
        QTRY_COMPARE(layout(c), QStringLiteral("Z[Alpha] X[Gamma,Beta] Y[]"));
        // And the first folder to the end, over the last folder's lower half.
        dragTo(handleOf(header("Z")), header("Y"), 0.75);
        QTRY_COMPARE(layout(c), QStringLiteral("X[Gamma,Beta] Y[] Z[Alpha]"));
        QTRY_COMPARE(storedLayout(id), layout(c));

        // The last card out of a folder, below a card of another: the folder
        // stays, empty, and can then be removed.
        dragTo(handleOf(cardRow("Alpha")), cardRow("Gamma"), 0.75);
        QTRY_COMPARE(layout(c), QStringLiteral("X[Gamma,Alpha,Beta] Y[] Z[]"));
        QTRY_COMPARE(headerTitles(), (QStringList{"X(3)", "Y(0)", "Z(0)"}));
        m_app.click(child(header("Z"), QStringLiteral("folderDeleteButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Remove folder"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Z"));
        answerDialog(QStringLiteral("dialogOk"));
        QTRY_COMPARE(layout(c), QStringLiteral("X[Gamma,Alpha,Beta] Y[]"));
        QTRY_COMPARE(storedLayout(id), layout(c));

        // Dropped where it was picked up: nothing changes, nothing is saved.
        QSignalSpy saves(c, &CardsOfProjectController::saveFinished);
        dragTo(handleOf(cardRow("Alpha")), cardRow("Alpha"), 0.3);
        QTest::qWait(100);
        QCOMPARE(saves.count(), 0);
        // A press away from the handles does not drag: the row opens its
        // card, found by id, which another card of the same title does not
        // confuse.
        const QString twin = m_app.createCards({{"Gamma", "another gamma"}}).first().id();
        QTRY_COMPARE(GlobalState::instance().cardCount(), 7);
        QQuickItem* gamma = cardRow("Gamma");
        QVERIFY(gamma);
        m_app.click(gamma, QPointF(40, gamma->height() / 2));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QTRY_COMPARE(
            m_app.currentScreen()->property("controller").value<QObject*>()->property("cardId"),
            QVariant(m_ids.value("Gamma")));
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfProjectScreen")));
        QCOMPARE(saves.count(), 0);
        await(deleteCardToTrash(ServiceRegistry::instance().find<MyDatabase>(), projects(), twin));
        QTRY_COMPARE(GlobalState::instance().cardCount(), 6);
        backHome();
    }

    // Mid-drag the dragged row fades, a line shows where it lands and the
    // header it would go into is tinted; saved as the README's screenshot
    // when LUMIDEX_SCREENSHOT_DIR names a folder.
    void dropIndicatorWhileDragging() {
        const QString id = makeProject("Thesis",
                                       {{"Reading", {"Alpha", "Beta", "Long"}},
                                        {"Writing", {"Gamma", "Delta"}},
                                        {"Later", {"Epsilon"}}},
                                       {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Long"});
        setDescription(id, 0, QStringLiteral("Sources worth quoting"));
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(headerTitles(), (QStringList{"Reading(3)", "Writing(2)", "Later(1)"}));
        QQuickItem* handle = handleOf(cardRow("Beta"));
        QVERIFY(handle);
        const QPoint from = center(handle);
        QTest::mousePress(m_app.window(), Qt::LeftButton, Qt::NoModifier, from);
        QQuickItem* gamma = cardRow("Gamma");
        QVERIFY(gamma);
        const QPoint to =
            gamma->mapToScene(QPointF(gamma->width() / 2, gamma->height() * 0.8)).toPoint();
        moveMouse(from, to);
        QQuickItem* indicator = m_app.findItem(QStringLiteral("dropIndicator"));
        QVERIFY(indicator);
        QVERIFY(m_app.findItem(QStringLiteral("dragGhost")));
        // The line lies on Gamma's lower edge.
        QCOMPARE(qRound(indicator->mapToScene(QPointF(0, indicator->height() / 2)).y()),
                 qRound(gamma->mapToScene(QPointF(0, gamma->height())).y()));
        QCOMPARE(cardRow("Beta")->parentItem()->parentItem()->opacity() < 1, true);
        QVERIFY(!m_app.tryFindItem(QStringLiteral("dropFolderTint")));
        const QByteArray dir = qgetenv("LUMIDEX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(m_app.window()->grabWindow().save(
                QDir(QString::fromLocal8Bit(dir)).filePath("project-cards-drag.png")));
        }
        // Over a header the folder is tinted and the line lies under it.
        QQuickItem* later = header("Later");
        const QPoint onLater = center(later);
        moveMouse(to, onLater);
        QVERIFY(m_app.findItem(QStringLiteral("dropFolderTint")));
        QCOMPARE(qRound(indicator->mapToScene(QPointF(0, indicator->height() / 2)).y()),
                 qRound(later->mapToScene(QPointF(0, later->height())).y()));
        QTest::mouseRelease(m_app.window(), Qt::LeftButton, Qt::NoModifier, onLater);
        QTRY_COMPARE(
            layout(c),
            QStringLiteral("Reading[Alpha,Long] Writing[Gamma,Delta] Later[Beta,Epsilon]"));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("dropIndicator")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("dragGhost")));
        backHome();
    }

    // The tree is read again while a drag is held (memberships changed
    // elsewhere); the drop still moves the row that was picked up to where
    // the line was, or nothing when that row is gone.
    void dropAfterTheTreeChangedMidDrag() {
        struct Case {
            const char* name;
            Layout folders;
            QStringList members;
            QString dragged; // a card title, or a folder name when `folderDrag`
            bool folderDrag;
            // A card title, or a folder name when `ontoHeader`; away from the
            // list's edges, where a held drag scrolls and aims again.
            QString onto;
            bool ontoHeader;
            qreal fraction;
            QString added, removed; // memberships changed mid-drag
            QString during, expected;
        };
        const QList<Case> cases = {
            {"a new card puts a folder on top",
             {{"X", {"Alpha", "Beta"}}, {"Y", {"Gamma"}}},
             {"Alpha", "Beta", "Gamma"},
             "Alpha",
             false,
             "Y",
             true,
             0.5,
             "Delta",
             {},
             "New added[Delta] X[Alpha,Beta] Y[Gamma]",
             "New added[Delta] X[Beta] Y[Alpha,Gamma]"},
            {"a card above the dragged one leaves",
             {{"X", {"Alpha", "Beta", "Gamma"}}, {"Y", {"Delta"}}},
             {"Alpha", "Beta", "Gamma", "Delta"},
             "Gamma",
             false,
             "Delta",
             false,
             0.75,
             {},
             "Alpha",
             "X[Beta,Gamma] Y[Delta]",
             "X[Beta] Y[Delta,Gamma]"},
            {"a folder drag when a new card puts a folder on top",
             {{"X", {"Alpha"}}, {"Y", {"Beta"}}, {"Z", {}}},
             {"Alpha", "Beta"},
             "Z",
             true,
             "Y",
             true,
             0.25,
             "Gamma",
             {},
             "New added[Gamma] X[Alpha] Y[Beta] Z[]",
             "New added[Gamma] X[Alpha] Z[] Y[Beta]"},
            {"the dragged card leaves",
             {{"X", {"Alpha", "Beta"}}, {"Y", {"Gamma"}}},
             {"Alpha", "Beta", "Gamma"},
             "Beta",
             false,
             "Y",
             true,
             0.5,
             {},
             "Beta",
             "X[Alpha] Y[Gamma]",
             "X[Alpha] Y[Gamma]"},
        };
        int n = 0;
        for (const Case& t : cases) {
            qInfo("case: %s", t.name);
            const QString id =
                makeProject(QStringLiteral("Shifting %1").arg(++n), t.folders, t.members);
            CardsOfProjectController* c = openProject(id);
            QVERIFY(c);
            QTRY_COMPARE(cardTitles().size(), t.members.size());
            QQuickItem* handle = handleOf(t.folderDrag ? header(t.dragged) : cardRow(t.dragged));
            QQuickItem* onto = t.ontoHeader ? header(t.onto) : cardRow(t.onto);
            QVERIFY(handle && onto);
            const QPoint from = center(handle);
            const QPoint to =
                onto->mapToScene(QPointF(onto->width() / 2, onto->height() * t.fraction)).toPoint();
            QTest::mousePress(m_app.window(), Qt::LeftButton, Qt::NoModifier, from);
            moveMouse(from, to);
            QVERIFY(m_app.tryFindItem(QStringLiteral("dropIndicator")));
            if (!t.added.isEmpty())
                await(projects().batchCreateOrUpdateMetaCardProjectRow(
                    {MetaCardProject{m_ids.value(t.added), id, {}}}));
            if (!t.removed.isEmpty())
                await(projects().deleteMetaCardOfProject(id, m_ids.value(t.removed)));
            QTRY_COMPARE(layout(c), t.during);
            QSignalSpy saves(c, &CardsOfProjectController::saveFinished);
            QTest::mouseRelease(m_app.window(), Qt::LeftButton, Qt::NoModifier, to);
            QTRY_COMPARE(layout(c), t.expected);
            if (t.expected == t.during) {
                QTest::qWait(100);
                QCOMPARE(saves.count(), 0);
            } else {
                QTRY_COMPARE(storedLayout(id), t.expected);
            }
            backHome();
        }
    }

    void keyboardMoves() {
        const QString id = makeProject("Keys", {{"P", {"Alpha", "Beta"}}, {"Q", {"Gamma"}}},
                                       {"Alpha", "Beta", "Gamma"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(cardTitles(), (QStringList{"Alpha", "Beta", "Gamma"}));
        QQuickItem* list = m_app.findItem(QStringLiteral("projectTreeList"));
        QVERIFY(list);
        list->forceActiveFocus();
        list->setProperty("currentIndex", c->tree()->rowOf(m_ids.value("Beta")));

        // Past the end of its folder: first in the next one, and still current.
        QTest::keyClick(m_app.window(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(layout(c), QStringLiteral("P[Alpha] Q[Beta,Gamma]"));
        QCOMPARE(list->property("currentIndex").toInt(), c->tree()->rowOf(m_ids.value("Beta")));
        QTest::keyClick(m_app.window(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(layout(c), QStringLiteral("P[Alpha] Q[Gamma,Beta]"));
        // Nothing below the last card of the last folder.
        QTest::keyClick(m_app.window(), Qt::Key_Down, Qt::AltModifier);
        QTest::qWait(50);
        QCOMPARE(layout(c), QStringLiteral("P[Alpha] Q[Gamma,Beta]"));
        // Up past the top of its folder: last in the previous one.
        QTest::keyClick(m_app.window(), Qt::Key_Up, Qt::AltModifier);
        QTest::keyClick(m_app.window(), Qt::Key_Up, Qt::AltModifier);
        QTRY_COMPARE(layout(c), QStringLiteral("P[Alpha,Beta] Q[Gamma]"));
        QTRY_COMPARE(storedLayout(id), layout(c));

        // A folder moves among folders; plain arrows only move the focus.
        list->setProperty("currentIndex", c->tree()->rowOf(folderId(c, "Q")));
        QTest::keyClick(m_app.window(), Qt::Key_Up, Qt::AltModifier);
        QTRY_COMPARE(layout(c), QStringLiteral("Q[Gamma] P[Alpha,Beta]"));
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
        QCOMPARE(layout(c), QStringLiteral("Q[Gamma] P[Alpha,Beta]"));

        // The row menu offers the same moves.
        QQuickItem* alpha = cardRow("Alpha");
        QVERIFY(alpha);
        QTest::mouseClick(m_app.window(), Qt::RightButton, Qt::NoModifier,
                          alpha->mapToScene(QPointF(40, alpha->height() / 2)).toPoint());
        QQuickItem* up = nullptr;
        QTRY_VERIFY((up = m_app.tryFindItem(QStringLiteral("moveUpItem"))));
        m_app.click(up);
        QTRY_COMPARE(layout(c), QStringLiteral("Q[Gamma,Alpha] P[Beta]"));
        QTRY_COMPARE(storedLayout(id), layout(c));
        backHome();
    }

    void moveToFolderAnnouncesOnlyASavedMove() {
        const QString id = makeProject("Moves", {{"One", {"Alpha", "Beta"}}, {"Two", {"Gamma"}}},
                                       {"Alpha", "Beta", "Gamma"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(cardTitles().size(), 3);
        QSignalSpy saves(c, &CardsOfProjectController::saveFinished);
        int savesAtToast = -1;
        QString toastAtToast;
        const auto watch = connect(&UiMessages::instance(), &UiMessages::toastChanged, this, [&] {
            if (UiMessages::instance().toastVisible() && savesAtToast < 0) {
                savesAtToast = int(saves.count());
                toastAtToast = UiMessages::instance().toastText();
            }
        });

        m_app.click(child(cardRow("Beta"), QStringLiteral("cardMoveButton")));
        QList<QQuickItem*> choices;
        QTRY_COMPARE((choices = m_app.findItems(QStringLiteral("folderChoice"))).size(), 2);
        QCOMPARE(choices[0]->property("folderId").toString(), folderId(c, "One"));
        QVERIFY(!choices[0]->isEnabled()); // the card's own folder
        QVERIFY(choices[1]->isEnabled());
        m_app.click(choices[1]);
        QTRY_COMPARE(layout(c), QStringLiteral("One[Alpha] Two[Beta,Gamma]"));
        QTRY_COMPARE(toastAtToast, QStringLiteral("Move successfully"));
        QCOMPARE(savesAtToast, 1);
        QCOMPARE(saves.first().first().toBool(), true);
        QTRY_COMPARE(storedLayout(id), layout(c));

        // A save that fails (a stored name the row check refuses) says so and
        // announces no move.
        savesAtToast = -1;
        toastAtToast.clear();
        await(ServiceRegistry::instance().find<MyDatabase>().run([id](DbSession& s) {
            s.connection().executeScript(
                QStringLiteral("update project_rows set name = '%1' where id = '%2'")
                    .arg(QString(600, QLatin1Char('n')), id));
        }));
        backHome();
        c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(cardTitles().size(), 3);
        QSignalSpy failures(c, &CardsOfProjectController::saveFinished);
        QVERIFY(c->moveCardToFolder(m_ids.value("Gamma"), folderId(c, "One")));
        QTRY_COMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toBool(), false);
        QTRY_COMPARE(toastAtToast, QStringLiteral("Save failed"));
        QVERIFY(UiMessages::instance().toastIsError());
        disconnect(watch);
        backHome();
    }

    void removingACardFromTheProject() {
        const QString id = makeProject("Removal", {{"F", {"Alpha", "Beta"}}}, {"Alpha", "Beta"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(cardTitles(), (QStringList{"Alpha", "Beta"}));
        // "Cancel" keeps it.
        m_app.click(child(cardRow("Alpha"), QStringLiteral("cardRemoveButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Remove from project"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Alpha"));
        answerDialog(QStringLiteral("dialogCancel"));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(cardTitles(), (QStringList{"Alpha", "Beta"}));

        m_app.click(child(cardRow("Alpha"), QStringLiteral("cardRemoveButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        answerDialog(QStringLiteral("dialogOk"));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_COMPARE(cardTitles(), QStringList{"Beta"});
        QTRY_COMPARE(headerTitles(), QStringList{"F(1)"});
        QTRY_COMPARE(titleText(), QStringLiteral("Removal(1)"));
        QCOMPARE(await(projects().listProjectIdsOfMetaCard(m_ids.value("Alpha"))).contains(id),
                 false);
        QCOMPARE(storedLayout(id), QStringLiteral("F[Beta]"));
        // Removing a card does not count as a change of the arrangement.
        QVERIFY(!c->modified());
        backHome();
    }

    void folderForms() {
        const QString id = makeProject("Forms", {{"Full", {"Alpha"}}}, {"Alpha"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(headerTitles(), QStringList{"Full(1)"});

        // Add: empty and blank names are refused; the dialog stays.
        m_app.click(m_app.findItem(QStringLiteral("addFolderButton")));
        QQuickItem* name = nullptr;
        QTRY_VERIFY((name = m_app.tryFindItem(QStringLiteral("folderNameField"))));
        QTRY_VERIFY(name->hasActiveFocus());
        m_app.click(m_app.findItem(QStringLiteral("folderDialogOk")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("folderFormError")));
        QCOMPARE(m_app.findItem(QStringLiteral("folderFormError"))->property("text").toString(),
                 QStringLiteral("This field cant be empty"));
        typeText(QStringLiteral("   "));
        m_app.click(m_app.findItem(QStringLiteral("folderDialogOk")));
        QVERIFY(m_app.tryFindItem(QStringLiteral("folderFormError")));
        QCOMPARE(c->project()->tree.size(), 1);
        typeText(QStringLiteral("Drafts "));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("folderFormError")));
        m_app.click(m_app.findItem(QStringLiteral("folderDescriptionField")));
        typeText(QStringLiteral(" early notes "));
        m_app.click(m_app.findItem(QStringLiteral("folderDialogOk")));
        QTRY_VERIFY(!m_app.tryFindItem(QStringLiteral("folderNameField")));
        QTRY_COMPARE(headerTitles(), (QStringList{"Drafts(0)", "Full(1)"}));
        QCOMPARE(child(header("Drafts"), QStringLiteral("folderDescription"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("early notes"));
        QTRY_COMPARE(storedLayout(id), QStringLiteral("Drafts[] Full[Alpha]"));

        // Edit: filled with the folder's name and description; an empty name
        // is refused, "Cancel" changes nothing.
        m_app.click(child(header("Drafts"), QStringLiteral("folderEditButton")));
        QTRY_VERIFY((name = m_app.tryFindItem(QStringLiteral("folderNameField"))));
        QCOMPARE(name->property("text").toString(), QStringLiteral("Drafts"));
        QCOMPARE(
            m_app.findItem(QStringLiteral("folderDescriptionField"))->property("text").toString(),
            QStringLiteral("early notes"));
        name->setProperty("text", QString());
        m_app.click(m_app.findItem(QStringLiteral("folderDialogOk")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("folderFormError")));
        m_app.click(m_app.findItem(QStringLiteral("folderDialogCancel")));
        QTRY_VERIFY(!m_app.tryFindItem(QStringLiteral("folderNameField")));
        QCOMPARE(headerTitles(), (QStringList{"Drafts(0)", "Full(1)"}));

        m_app.click(child(header("Drafts"), QStringLiteral("folderEditButton")));
        QTRY_VERIFY((name = m_app.tryFindItem(QStringLiteral("folderNameField"))));
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Drafts"));
        name->setProperty("text", QStringLiteral("Final"));
        m_app.findItem(QStringLiteral("folderDescriptionField"))->setProperty("text", QString());
        m_app.click(m_app.findItem(QStringLiteral("folderDialogOk")));
        QTRY_COMPARE(headerTitles(), (QStringList{"Final(0)", "Full(1)"}));
        QTRY_VERIFY(!m_app.tryFindItem(QStringLiteral("folderNameField")));
        QVERIFY(!child(header("Final"), QStringLiteral("folderDescription")));
        QTRY_COMPARE(storedLayout(id), QStringLiteral("Final[] Full[Alpha]"));

        // Remove: a folder with cards is refused, an empty one asks first.
        m_app.click(child(header("Full"), QStringLiteral("folderDeleteButton")));
        QTRY_VERIFY(UiMessages::instance().toastVisible());
        QCOMPARE(UiMessages::instance().toastText(), QStringLiteral("The folder is not empty"));
        QVERIFY(UiMessages::instance().toastIsError());
        QTest::qWait(50);
        QVERIFY(!UiMessages::instance().dialogOpen());
        m_app.click(child(header("Final"), QStringLiteral("folderDeleteButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Final"));
        answerDialog(QStringLiteral("dialogOk"));
        QTRY_COMPARE(headerTitles(), QStringList{"Full(1)"});
        QTRY_COMPARE(storedLayout(id), QStringLiteral("Full[Alpha]"));
        backHome();
    }

    void copyAsMarkdownHasTheWholeContents() {
        const QString id =
            makeProject("Book", {{"Intro", {"Alpha", "Long"}}, {"Empty", {}}, {"Rest", {"Beta"}}},
                        {"Alpha", "Beta", "Long"});
        setDescription(id, 0, QStringLiteral("first words"));
        // The shared list holds only the beginning of the long card.
        const MetaCardList shared = GlobalState::metaCards();
        const MetaCard* listed = shared.findById(m_ids.value("Long"));
        QVERIFY(listed);
        QVERIFY(!listed->isContentComplete());
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QGuiApplication::clipboard()->clear();
        m_app.click(m_app.findItem(QStringLiteral("copyMarkdownButton")));
        const QString expected = QStringLiteral("# Book\n\n## Intro\n\nfirst words\n\n### Alpha\n\n"
                                                "alpha body\nsecond line\n\n### Long\n\n") +
                                 m_longContent +
                                 QStringLiteral("\n\n## Empty\n\n## Rest\n\n### Beta\n\nbeta body");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected);
        QTRY_COMPARE(UiMessages::instance().toastText(),
                     QStringLiteral("Copied as Markdown successfully"));
        // Copying is no change of the project.
        QVERIFY(!c->modified());
        backHome();
    }

    void backupIsRequestedOnCloseOnlyAfterAChange() {
        const QString id = makeProject("Backed", {{"F", {"Alpha"}}, {"G", {}}}, {"Alpha"});
        QSignalSpy requests(&BackupRequests::instance(), &BackupRequests::backupRequested);

        QPointer<CardsOfProjectController> viewed = openProject(id);
        QVERIFY(viewed);
        QTRY_COMPARE(cardTitles(), QStringList{"Alpha"});
        backHome();
        QTRY_VERIFY(!viewed);
        QTest::qWait(50);
        QCOMPARE(requests.count(), 0);

        QPointer<CardsOfProjectController> edited = openProject(id);
        QVERIFY(edited);
        QTRY_COMPARE(cardTitles(), QStringList{"Alpha"});
        dragTo(handleOf(cardRow("Alpha")), header("G"), 0.5);
        QTRY_COMPARE(storedLayout(id), QStringLiteral("F[] G[Alpha]"));
        QCOMPARE(requests.count(), 0);
        backHome();
        QTRY_VERIFY(!edited);
        QTRY_COMPARE(requests.count(), 1);
    }

    void projectsThatCannotBeLoaded() {
        // No such id.
        Navigation::instance().toCardsOfProjectScreen(QStringLiteral("no-such-project-id-0"));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfProjectScreen")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("projectNotFound")));
        expectActionsDisabled();
        backHome();

        // A stored tree that does not decode: the project is there, damaged.
        const QString id = makeProject("Broken", {{"F", {"Alpha"}}}, {"Alpha"});
        await(ServiceRegistry::instance().find<MyDatabase>().run([id](DbSession& s) {
            s.connection().executeScript(
                QStringLiteral("update project_rows set tree = '{not a list' where id = '%1'")
                    .arg(id));
        }));
        Navigation::instance().toCardsOfProjectScreen(id);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfProjectScreen")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("projectDamaged")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("projectNotFound")));
        QVERIFY(!m_app.findItem(QStringLiteral("copyMarkdownButton"))->isEnabled());
        QVERIFY(!m_app.findItem(QStringLiteral("addFolderButton"))->isEnabled());
        QVERIFY(!m_app.tryFindItem(QStringLiteral("projectFolderHeader")));
        QCOMPARE(titleText(), QStringLiteral("Broken"));
        auto* c = qobject_cast<CardsOfProjectController*>(
            m_app.currentScreen()->property("controller").value<QObject*>());
        QVERIFY(c);
        QCOMPARE(c->loadState(), CardsOfProjectController::Damaged);
        QVERIFY(!c->loaded());
        // Calls that reach it anyway change nothing, and nothing is saved
        // over the stored text.
        QVERIFY(!c->onFolderReorder(0, 0));
        QVERIFY(!c->addNewFolder(QStringLiteral("x"), {}));
        c->copyAsMarkdown();
        c->askRemoveCard(m_ids.value("Alpha"));
        // A change of the memberships does not wake it up either.
        await(projects().batchCreateOrUpdateMetaCardProjectRow(
            {MetaCardProject{m_ids.value("Beta"), id, {}}}));
        QTest::qWait(100);
        QCOMPARE(c->loadState(), CardsOfProjectController::Damaged);
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(storedTree(id), QStringLiteral("{not a list"));

        // Reset, behind its confirmation: one "New added" folder with every
        // card of the project, in the order of the shared list.
        m_app.click(m_app.findItem(QStringLiteral("resetProjectTreeButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(),
                 QStringLiteral("Reset the folders of this project?"));
        answerDialog(QStringLiteral("dialogCancel"));
        QCOMPARE(c->loadState(), CardsOfProjectController::Damaged);
        QCOMPARE(storedTree(id), QStringLiteral("{not a list"));
        m_app.click(m_app.findItem(QStringLiteral("resetProjectTreeButton")));
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        answerDialog(QStringLiteral("dialogOk"));
        QTRY_VERIFY(c->loaded());
        QCOMPARE(layout(c), QStringLiteral("New added[Beta,Alpha]"));
        QCOMPARE(storedLayout(id), QStringLiteral("New added[Beta,Alpha]"));
        QTRY_COMPARE(titleText(), QStringLiteral("Broken(2)"));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("projectDamaged")));
        QVERIFY(m_app.findItem(QStringLiteral("addFolderButton"))->isEnabled());
        backHome();
    }

    // Nodes outside the folders at the top of a stored tree: they move into
    // "New added", and the calls that name folders do not meet a card entry.
    void strayTopLevelNodesJoinNewAdded() {
        const QString id = makeProject("Strays", {{"F", {"Gamma"}}}, {"Gamma", "Delta"});
        const QString delta = m_ids.value("Delta");
        await(ServiceRegistry::instance().find<MyDatabase>().run([id, delta](DbSession& s) {
            Statement update = s.connection().prepare(
                QStringLiteral("update project_rows set tree = '[{\"id\":\"' || ?1 || "
                               "'\",\"type\":\"meta_card\",\"properties\":{},\"children\":[]},' || "
                               "substr(tree, 2) where id = ?2"));
            update.bind(1, delta);
            update.bind(2, id);
            update.execute();
        }));
        QVERIFY(storedTree(id).startsWith(
            QStringLiteral("[{\"id\":\"%1\",\"type\":\"meta_card\"").arg(delta)));
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QCOMPARE(layout(c), QStringLiteral("New added[Delta] F[Gamma]"));
        const QVariantList choices = c->folderChoices(delta);
        QCOMPARE(choices.size(), 2);
        QCOMPARE(choices[0].toMap().value("name").toString(), QStringLiteral("New added"));
        QVERIFY(choices[0].toMap().value("current").toBool());
        QCOMPARE(c->folderFields(c->project()->tree[1].id).value("name").toString(),
                 QStringLiteral("F"));
        c->askRemoveFolder(c->project()->tree[0].id);
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("The folder is not empty"));
        QVERIFY(!UiMessages::instance().dialogOpen());
        backHome();
    }

    void anEditOverAProjectChangedMeanwhileIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // the stored layout after the refused edit
        QTest::newRow("renamed by another screen") << "rename"
                                                   << "Renamed"
                                                   << "F[Alpha] G[]";
        QTest::newRow("tree saved by another screen") << "tree"
                                                      << "Contested"
                                                      << "Theirs[] F[Alpha] G[]";
    }
    void anEditOverAProjectChangedMeanwhileIsRefused() {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        const QString id = makeProject("Contested", {{"F", {"Alpha"}}, {"G", {}}}, {"Alpha"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(cardTitles(), QStringList{"Alpha"});
        // Written through the same database, the screen is not told.
        if (change == QLatin1String("rename")) {
            await(projects().updateProjectNameById(id, QStringLiteral("Renamed")));
        } else {
            Project theirs = this->stored(id);
            theirs.addNewFolder(QStringLiteral("Theirs"), {});
            await(projects().createOrUpdateProject(theirs));
        }
        QSignalSpy saves(c, &CardsOfProjectController::saveFinished);
        QVERIFY(c->addNewFolder(QStringLiteral("Mine"), {}));
        QTRY_COMPARE(saves.count(), 1);
        QCOMPARE(saves.first().first().toBool(), false);
        QTRY_COMPARE(UiMessages::instance().toastText(),
                     QStringLiteral("The project was changed elsewhere; it has been read again"));
        QCOMPARE(storedLayout(id), stored);
        QCOMPARE(this->stored(id).name, name);
        // Read again: the screen shows what is stored, and the next edit is saved.
        QTRY_COMPARE(layout(c), stored);
        QTRY_COMPARE(c->name(), name);
        QVERIFY(c->addNewFolder(QStringLiteral("Mine"), {}));
        QTRY_COMPARE(saves.count(), 2);
        QCOMPARE(saves.last().first().toBool(), true);
        QCOMPARE(storedLayout(id), "Mine[] " + stored);
        QCOMPARE(this->stored(id).name, name);
        backHome();
    }

    void aProjectChangedByAnotherProcessIsReadAgain() {
        const QString id = makeProject("Shared", {{"F", {"Alpha"}}}, {"Alpha"});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_COMPARE(layout(c), QStringLiteral("F[Alpha]"));
        {
            MyDatabase other(m_app.database().path());
            ProjectRepository otherProjects(other);
            Project theirs = await(otherProjects.retrieveProjectById(id));
            theirs.addNewFolder(QStringLiteral("Theirs"), {});
            theirs.name = QStringLiteral("Shared and renamed");
            await(otherProjects.createOrUpdateProject(theirs));
        }
        QTRY_COMPARE_WITH_TIMEOUT(layout(c), QStringLiteral("Theirs[] F[Alpha]"), 1000);
        QTRY_COMPARE(c->name(), QStringLiteral("Shared and renamed"));
        // Nothing refused: the screen's copy is the stored one again.
        QSignalSpy saves(c, &CardsOfProjectController::saveFinished);
        QVERIFY(c->addNewFolder(QStringLiteral("Mine"), {}));
        QTRY_COMPARE(saves.count(), 1);
        QCOMPARE(saves.first().first().toBool(), true);
        QCOMPARE(storedLayout(id), QStringLiteral("Mine[] Theirs[] F[Alpha]"));
        backHome();
    }

    void emptyProjectShowsHowToAddCards() {
        const QString id = makeProject("Nothing", {}, {});
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("projectEmptyState")));
        QCOMPARE(titleText(), QStringLiteral("Nothing(0)"));
        QVERIFY(m_app.findItem(QStringLiteral("addFolderButton"))->isEnabled());
        backHome();
    }

    // Last: it adds cards to the shared list.
    void editsKeepTheScrollPositionAndDragsScrollTheList() {
        QList<NewCard> many;
        QStringList titles;
        for (int i = 0; i < 40; ++i) {
            titles.append(QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0')));
            many.append({titles.last(), QStringLiteral("body %1").arg(i)});
        }
        for (const MetaCard& card : m_app.createCards(many))
            m_ids.insert(card.title(), card.id());
        QVERIFY(m_app.waitForCardCount(46));
        const QString id = makeProject(
            "Tall", {{"A", titles.mid(0, 20)}, {"B", titles.mid(20, 20)}, {"C", {}}}, titles);
        CardsOfProjectController* c = openProject(id);
        QVERIFY(c);
        QQuickItem* list = m_app.findItem(QStringLiteral("projectTreeList"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 43);

        list->setProperty("contentY", 900.0);
        QTRY_VERIFY(!cardTitles().isEmpty() && cardTitles().first() != QStringLiteral("Card 00"));
        const QString top = cardTitles().first();
        const qreal contentY = list->property("contentY").toReal();
        // A card in sight moves, a folder is renamed, the memberships are read
        // again: the list stays where it was.
        QQuickItem* row = cardRow(cardTitles().at(2));
        QVERIFY(row);
        const QString moved = row->property("title").toString();
        list->forceActiveFocus();
        list->setProperty("currentIndex", c->tree()->rowOf(m_ids.value(moved)));
        QTest::keyClick(m_app.window(), Qt::Key_Up, Qt::AltModifier);
        QTRY_COMPARE(cardTitles().at(1), moved);
        QVERIFY(c->editFolder(folderId(c, "A"), QStringLiteral("A2"), QString()));
        await(projects().batchCreateOrUpdateMetaCardProjectRow(
            {MetaCardProject{m_ids.value(top), id, {}}}));
        QTRY_COMPARE(storedLayout(id), layout(c));
        QTest::qWait(100);
        QCOMPARE(list->property("contentY").toReal(), contentY);
        QCOMPARE(cardTitles().first(), top);

        // Held at the lower edge, a drag scrolls the list and drops further down.
        const QString dragged = cardTitles().first();
        const int rowBefore = c->tree()->rowOf(m_ids.value(dragged));
        QQuickItem* handle = handleOf(cardRow(dragged));
        QVERIFY(handle);
        const QPoint from = center(handle);
        const QPointF listBottom = list->mapToScene(QPointF(list->width() / 2, list->height()));
        const QPoint edge(from.x(), int(listBottom.y()) - 10);
        QTest::mousePress(m_app.window(), Qt::LeftButton, Qt::NoModifier, from);
        moveMouse(from, edge);
        QTRY_VERIFY(list->property("contentY").toReal() > contentY + 300);
        QTest::mouseMove(m_app.window(), edge - QPoint(0, 30));
        QTest::mouseRelease(m_app.window(), Qt::LeftButton, Qt::NoModifier, edge - QPoint(0, 30));
        QTRY_VERIFY(c->tree()->rowOf(m_ids.value(dragged)) > rowBefore + 5);
        QTRY_COMPARE(storedLayout(id), layout(c));
        backHome();
    }

private:
    ProjectRepository& projects() { return ServiceRegistry::instance().find<ProjectRepository>(); }

    // A project with the folders (names and card titles) stored as its tree
    // and the member cards; an empty layout stores the empty tree.
    QString makeProject(const QString& name, const Layout& folders, const QStringList& members) {
        Project project = Project::fromName(name);
        for (const auto& [folderName, titles] : folders) {
            TreeNode folder = TreeNode::folder(folderName, QString());
            for (const QString& title : titles)
                folder.children.append(TreeNode::metaCard(m_ids.value(title)));
            project.tree.append(folder);
        }
        await(projects().createOrUpdateProject(project));
        QList<MetaCardProject> memberships;
        for (const QString& title : members)
            memberships.append(MetaCardProject{m_ids.value(title), project.id, {}});
        await(projects().batchCreateOrUpdateMetaCardProjectRow(memberships));
        return project.id;
    }

    void setDescription(const QString& id, int folder, const QString& description) {
        Project project = stored(id);
        project.tree[folder].properties.set(QStringLiteral("description"), description);
        await(projects().createOrUpdateProject(project));
    }

    Project stored(const QString& id) { return await(projects().retrieveProjectById(id)); }
    QString storedTree(const QString& id) {
        return await(ServiceRegistry::instance().find<MyDatabase>().run([id](DbSession& s) {
            Statement select = s.connection().prepare(
                QStringLiteral("select tree from project_rows where id = ?1"));
            select.bind(1, id);
            return select.step() ? select.text(0) : QString();
        }));
    }

    // "Name[Title,Title] Name[]": folders in order with their cards' titles.
    QString layoutOf(const QList<TreeNode>& tree) const {
        QStringList folders;
        for (const TreeNode& folder : tree) {
            QStringList titles;
            for (const TreeNode& entry : folder.children)
                titles.append(m_ids.key(entry.id, entry.id));
            folders.append(folder.folderName() + "[" + titles.join(",") + "]");
        }
        return folders.join(" ");
    }
    QString layout(CardsOfProjectController* c) const {
        return c && c->project() ? layoutOf(c->project()->tree) : QString();
    }
    QString storedLayout(const QString& id) { return layoutOf(stored(id).tree); }

    QString folderId(CardsOfProjectController* c, const QString& name) const {
        for (const TreeNode& folder : c->project()->tree) {
            if (folder.folderName() == name)
                return folder.id;
        }
        return {};
    }

    CardsOfProjectController* openProject(const QString& id) {
        Navigation::instance().toCardsOfProjectScreen(id);
        if (!m_app.waitForScreen(QStringLiteral("cardsOfProjectScreen")))
            return nullptr;
        auto* c = qobject_cast<CardsOfProjectController*>(
            m_app.currentScreen()->property("controller").value<QObject*>());
        if (!c || !QTest::qWaitFor([c] { return c->loaded(); }, 5000))
            return nullptr;
        return c;
    }

    // Waits until the project screen's controller is gone too, so that its
    // closing is over before the next test starts.
    void backHome() {
        QQuickItem* screen = m_app.currentScreen();
        QPointer<QObject> controller =
            screen ? screen->property("controller").value<QObject*>() : nullptr;
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        QTRY_VERIFY(!controller);
    }

    QString titleText() const {
        QQuickItem* title = m_app.tryFindItem(QStringLiteral("projectTitle"));
        return title ? title->property("text").toString() : QString();
    }

    // Rows of the current project screen within the list's visible part
    // (the list builds a few more above and below), top to bottom.
    QList<QQuickItem*> rows(const QString& objectName) const {
        QList<QQuickItem*> found;
        QQuickItem* screen = m_app.currentScreen();
        QQuickItem* list = m_app.tryFindItem(QStringLiteral("projectTreeList"));
        if (!screen || !list)
            return found;
        const qreal top = list->mapToScene(QPointF(0, 0)).y();
        const qreal bottom = top + list->height();
        for (QQuickItem* item : m_app.findItems(objectName)) {
            QQuickItem* up = item;
            while (up && up != screen)
                up = up->parentItem();
            const qreal middle = item->mapToScene(QPointF(0, item->height() / 2)).y();
            if (up && middle > top && middle < bottom)
                found.append(item);
        }
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF(0, 0)).y() < b->mapToScene(QPointF(0, 0)).y();
        });
        return found;
    }
    QStringList headerTitles() const {
        QStringList titles;
        for (QQuickItem* item : rows(QStringLiteral("projectFolderHeader")))
            titles.append(child(item, QStringLiteral("folderTitle"))->property("text").toString());
        return titles;
    }
    QStringList cardTitles() const {
        QStringList titles;
        for (QQuickItem* item : rows(QStringLiteral("projectCardRow")))
            titles.append(item->property("title").toString());
        return titles;
    }
    QQuickItem* header(const QString& name) const {
        for (QQuickItem* item : rows(QStringLiteral("projectFolderHeader"))) {
            if (item->property("title").toString() == name)
                return item;
        }
        QTest::qFail(qPrintable(QStringLiteral("no folder header \"%1\"").arg(name)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    QQuickItem* cardRow(const QString& title) const {
        for (QQuickItem* item : rows(QStringLiteral("projectCardRow"))) {
            if (item->property("title").toString() == title)
                return item;
        }
        QTest::qFail(qPrintable(QStringLiteral("no card row \"%1\"").arg(title)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    static QQuickItem* handleOf(QQuickItem* row) {
        if (!row)
            return nullptr;
        QQuickItem* handle = child(row, QStringLiteral("folderDragHandle"));
        return handle ? handle : child(row, QStringLiteral("cardDragHandle"));
    }
    static QPoint center(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Clicks a button of the confirmation and waits until the dialog is gone
    // (a closing modal dialog still takes the clicks meant for the screen).
    void answerDialog(const QString& button) {
        m_app.click(m_app.findItem(button));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_VERIFY(!m_app.tryFindItem(button));
    }

    void typeText(const QString& text) {
        for (const QChar ch : text)
            QTest::keyClick(m_app.window(), ch.toLatin1());
    }

    void moveMouse(QPoint from, QPoint to) {
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(m_app.window(), from + (to - from) * i / steps);
            QTest::qWait(10);
        }
    }

    // Presses the handle, moves in steps to `fraction` of the target row's
    // height and releases there.
    void dragTo(QQuickItem* handle, QQuickItem* target, qreal fraction) {
        QVERIFY(handle && target);
        const QPoint from = center(handle);
        const QPoint to =
            target->mapToScene(QPointF(target->width() / 2, target->height() * fraction)).toPoint();
        QTest::mousePress(m_app.window(), Qt::LeftButton, Qt::NoModifier, from);
        moveMouse(from, to);
        QVERIFY(m_app.tryFindItem(QStringLiteral("dropIndicator")));
        QTest::mouseRelease(m_app.window(), Qt::LeftButton, Qt::NoModifier, to);
        QTest::qWait(20);
    }

    void expectActionsDisabled() {
        QVERIFY(!m_app.findItem(QStringLiteral("copyMarkdownButton"))->isEnabled());
        QVERIFY(!m_app.findItem(QStringLiteral("addFolderButton"))->isEnabled());
        QVERIFY(!m_app.tryFindItem(QStringLiteral("projectFolderHeader")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("projectEmptyState")));
        QCOMPARE(titleText(), QString());
    }

    AppHarness m_app;
    QHash<QString, QString> m_ids; // title -> id
    QString m_longContent;
};

LUMIDEX_APP_TEST_MAIN(TestAppProjectCards)
#include "tst_app_project_cards.moc"
