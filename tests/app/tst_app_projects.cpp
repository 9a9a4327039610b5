// The projects tab and "Add to project" in the real application: create with
// its refusals (also of one name asked twice at once), rename with a taken
// name, pin order with a stale pin and a fast second click, delete behind its
// confirmation, cards added from the card view and the children view (the tag
// screen's entry is covered with the tags), and a damaged project among good
// ones.
#include "support/AppHarness.h"

#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/db/SqliteConnection.h"
#include "core/repositories/ProjectRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppProjects : public QObject {
    Q_OBJECT
private slots:
    // Test slots run in declaration order and share this one application, so each later test
    // starts from the projects, pins and memberships the earlier ones left behind. Leaf is created
    // under Root, which lets the children view of Root offer Leaf in addFromTheChildrenView.
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(700);
        const auto cards = m_app.createCards({
            {"Root", "the parent"},
            {"Leaf", "a child", {}, {"Root"}},
        });
        // m_ids maps each card title to its id, so later tests can reach Root and Leaf by title.
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        QVERIFY(m_app.waitForCardCount(2));
    }

    // An empty toast means the row must succeed. A non-empty one is the exact refusal text, and
    // the rows must stay as they were.
    void create_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("rowsAfter");
        // The surrounding spaces are trimmed, so the row reads "Alpha(0)".
        QTest::newRow("first") << QStringLiteral(" Alpha ") << QString() << QStringList{"Alpha(0)"};
        QTest::newRow("newest on top")
            << QStringLiteral("Beta") << QString() << QStringList{"Beta(0)", "Alpha(0)"};
        QTest::newRow("blanks") << QStringLiteral("   ")
                                << QStringLiteral("Project name cant be empty")
                                << QStringList{"Beta(0)", "Alpha(0)"};
        // The name is taken once trimmed, but the toast quotes the text as typed. "Project " +
        // "Alpha  " + " already created" gives the three spaces before "already".
        QTest::newRow("taken after trimming")
            << QStringLiteral("Alpha  ") << QStringLiteral("Project Alpha   already created")
            << QStringList{"Beta(0)", "Alpha(0)"};
        // One character over the limit: 513 against at most 512.
        QTest::newRow("too long") << QString(513, QLatin1Char('n'))
                                  << QStringLiteral("The name is too long (at most 512 characters)")
                                  << QStringList{"Beta(0)", "Alpha(0)"};
    }
    void create() {
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        QFETCH(QStringList, rowsAfter);
        openProjectsTab();
        // A fresh spy for each data row, so exactly one finished signal is expected per
        // submission.
        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        answer(QStringLiteral("newProjectButton"), QStringLiteral("newProjectDialog"), typed);
        QTRY_COMPARE(finished.size(), 1);
        // The signal's flag must be true exactly when the row expects no toast.
        QCOMPARE(finished.first().first().toBool(), toast.isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(UiMessages::instance().toastText(), toast);
        QTRY_COMPARE(rowTexts(), rowsAfter);
        // The title's count follows the number of rows, for example 2 rows give "Projects(2)".
        QCOMPARE(m_app.findItem(QStringLiteral("projectsTitle"))->property("text").toString(),
                 QStringLiteral("Projects(%1)").arg(rowsAfter.size()));
    }

    void renameToATakenNameChangesNothing() {
        openProjectsTab();
        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        // Row 0 is Beta, the newest. Renaming it to " Alpha" is refused with "already exists",
        // which is worded differently from create's "already created".
        answer(QStringLiteral("renameProjectButton"), QStringLiteral("renameProjectDialog"),
               QStringLiteral(" Alpha"), 0);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(UiMessages::instance().toastText(),
                 QStringLiteral("Project Alpha already exists"));
        QCOMPARE(rowTexts(), (QStringList{"Beta(0)", "Alpha(0)"}));
        // The same spy keeps counting, so the second, accepted rename is its second signal. The
        // trailing space is trimmed to "Gamma", and the row keeps its place at the top.
        answer(QStringLiteral("renameProjectButton"), QStringLiteral("renameProjectDialog"),
               QStringLiteral("Gamma "), 0);
        QTRY_COMPARE(finished.size(), 2);
        QTRY_COMPARE(rowTexts(), (QStringList{"Gamma(0)", "Alpha(0)"}));
    }

    void pinnedFirstStaleSkipped() {
        openProjectsTab();
        const QString alpha = projectId(QStringLiteral("Alpha"));
        // The stored pins are a comma-separated list of ids. "gone-project" matches no project and
        // must be skipped without disturbing Alpha's pin.
        await(ConfigService::instance().set(kProjectStickToTopIds, "gone-project," + alpha));
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(0)", "Gamma(0)"}));
        // A pinned row shows its pin button with the accent.
        QVERIFY(child(0, QStringLiteral("pinProjectButton"))->property("accent").toBool());
        m_app.click(child(1, QStringLiteral("pinProjectButton"))); // Gamma, pinned later: first
        QTRY_COMPARE(rowTexts(), (QStringList{"Gamma(0)", "Alpha(0)"}));
        // Row 0 is now Gamma; clicking its pin unpins it, and Alpha, still pinned, returns to the
        // top.
        m_app.click(child(0, QStringLiteral("pinProjectButton")));
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(0)", "Gamma(0)"}));
        // Only written when the screenshot directory is set; see saveScreenshot.
        saveScreenshot(QStringLiteral("projects-tab.png"));
    }

    // A second click that comes before the first pin is read back would
    // decide on the old pins: the button waits, and the id is stored once.
    void aFastSecondClickPinsOnce() {
        openProjectsTab();
        // The previous test ends with Alpha pinned and Gamma not, so Gamma is row 1.
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(0)", "Gamma(0)"}));
        const QString gamma = projectId(QStringLiteral("Gamma"));
        QQuickItem* button = child(1, QStringLiteral("pinProjectButton"));
        QVERIFY(button);
        QVERIFY(!button->property("busy").toBool());
        // The first click; the second comes before its write is read back,
        // and is not passed on to the row (which would open the project).
        QMetaObject::invokeMethod(controller(), "togglePin", Q_ARG(QString, gamma));
        QVERIFY(button->property("busy").toBool());
        m_app.click(button);
        QTRY_COMPARE(rowTexts(), (QStringList{"Gamma(0)", "Alpha(0)"}));
        QTRY_VERIFY(child(0, QStringLiteral("pinProjectButton")) &&
                    !child(0, QStringLiteral("pinProjectButton"))->property("busy").toBool());
        // The click on the busy button must neither toggle again nor open the project's cards
        // screen.
        QVERIFY(m_app.tryFindItem(QStringLiteral("projectsScreen")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("cardsOfProjectScreen")));
        // The stored list is split on commas and Gamma's id must appear in it exactly once.
        QCOMPARE(
            await(ConfigService::instance().get(kProjectStickToTopIds)).split(',').count(gamma), 1);

        m_app.click(child(0, QStringLiteral("pinProjectButton"))); // one unpin is enough
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(0)", "Gamma(0)"}));
        QVERIFY(!await(pinnedProjects(ConfigService::instance())).contains(gamma));
    }

    // One card: the project holding it already cannot be chosen.
    void addFromTheCardView() {
        auto& projects = ServiceRegistry::instance().find<ProjectRepository>();
        const QString alpha = projectId(QStringLiteral("Alpha"));
        // Root is put into Alpha straight through the repository, so the dialog below must already
        // see Alpha as holding it.
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{m_ids["Root"], alpha, {}}}));
        Navigation::instance().toCardViewScreenById(m_ids["Root"]);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        // Several moreButton items can exist; the last one is the one this test uses on the card
        // view.
        m_app.click(m_app.findItems(QStringLiteral("moreButton")).last());
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = m_app.tryFindItem(QStringLiteral("addCardToProject"))));
        // The entry fades in, and the test waits until it is fully shown before clicking it.
        QTRY_VERIFY(entry->opacity() == 1.0);
        m_app.click(entry);
        QObject* dialog = openedDialog();
        QVERIFY(dialog);
        QCOMPARE(optionStates(), (QList<QPair<QString, bool>>{{"Alpha", false}, {"Gamma", true}}));
        m_app.click(m_app.findItem(QStringLiteral("projectOption_0"))); // greyed: nothing
        // Gives the disabled option time to react, if it were going to, before checking that the
        // dialog is still open.
        QTest::qWait(100);
        QVERIFY(dialog->property("visible").toBool());
        m_app.click(m_app.findItem(QStringLiteral("projectOption_1")));
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("Add successfully"));
        // Root is now in Alpha and Gamma.
        QCOMPARE(await(projects.listProjectIdsOfMetaCard(m_ids["Root"])).size(), 2);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        backHome();
    }

    // Several cards: every project is offered.
    void addFromTheChildrenView() {
        auto& projects = ServiceRegistry::instance().find<ProjectRepository>();
        Navigation::instance().toCardChildrenScreen(m_ids["Root"]);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardChildrenScreen")));
        m_app.click(m_app.findItem(QStringLiteral("addToProjectButton")));
        QObject* dialog = openedDialog();
        QVERIFY(dialog);
        // From the children view neither project is disabled, even though Root is already in
        // Alpha.
        QCOMPARE(optionStates(), (QList<QPair<QString, bool>>{{"Alpha", true}, {"Gamma", true}}));
        m_app.click(m_app.findItem(QStringLiteral("projectOption_0")));
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("Add successfully"));
        // Leaf was in no project before, so Alpha is now its only one.
        QCOMPARE(await(projects.listProjectIdsOfMetaCard(m_ids["Leaf"])),
                 QStringList{projectId(QStringLiteral("Alpha"))});
        QTRY_VERIFY(!dialog->property("visible").toBool());
        backHome();
        openProjectsTab();
        // Alpha holds Root and Leaf, giving 2. Gamma holds Root, giving 1.
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(2)", "Gamma(1)"}));
    }

    void deleteBehindConfirmation() {
        openProjectsTab();
        QQuickItem* screen = m_app.findItem(QStringLiteral("projectsScreen"));
        // The dialog object is looked up once and reused for both the cancel and the confirm
        // passes.
        QObject* dialog = screen->findChild<QObject*>(QStringLiteral("deleteProjectDialog"));
        // Row 1 is Gamma, because pinned Alpha stays on top.
        m_app.click(child(1, QStringLiteral("deleteProjectButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        m_app.click(m_app.findItem(QStringLiteral("deleteProjectCancel")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Cancel must keep both projects.
        QCOMPARE(rowTexts().size(), 2);
        m_app.click(child(1, QStringLiteral("deleteProjectButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        m_app.click(m_app.findItem(QStringLiteral("deleteProjectOk")));
        QTRY_COMPARE(rowTexts(), QStringList{"Alpha(2)"});
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Two creations of one name at once (a double submit): one project, and
    // the second is told the name is taken, not that saving failed.
    void sameNameTwiceAtOnce() {
        openProjectsTab();
        QObject* c = controller();
        QSignalSpy finished(c, SIGNAL(finished(bool)));
        // Both calls are made back to back with no wait in between, so the second is issued before
        // the first has finished.
        QMetaObject::invokeMethod(c, "createProject", Q_ARG(QString, QStringLiteral("Twin")));
        QMetaObject::invokeMethod(c, "createProject", Q_ARG(QString, QStringLiteral("Twin")));
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).first().toBool(), true);
        // Signals arrive in call order: the first creation succeeds and the second is refused.
        QCOMPARE(finished.at(1).first().toBool(), false);
        QCOMPARE(UiMessages::instance().toastText(),
                 QStringLiteral("Project Twin already created"));
        // The refusal is shown as an ordinary notice, not as an error.
        QVERIFY(!UiMessages::instance().toastIsError());
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(2)", "Twin(0)"})); // Alpha is pinned
    }

    // One project whose stored folders do not decode: it is listed, marked
    // damaged, under its name; the others list and take cards as usual.
    void damagedProjectBesideGoodOnes() {
        auto& projects = ServiceRegistry::instance().find<ProjectRepository>();
        // Broken is created through the repository, so its row starts out valid.
        const Project broken = Project::fromName(QStringLiteral("Broken"));
        await(projects.createOrUpdateProject(broken));
        // Written behind the repository's back: the membership added next
        // makes the list read it.
        await(m_app.database().run([id = broken.id](DbSession& s) {
            // Writes a tree value that does not decode. It also sets updated_at to 60 more than
            // the latest updated_at among all project rows.
            Statement update = s.connection().prepare(
                QStringLiteral("update project_rows set tree = '[1, 2', updated_at = "
                               "(select max(updated_at) from project_rows) + 60 where id = ?1"));
            update.bind(1, id);
            update.execute();
        }));
        // Gives Broken one card, Root, so its count reads 1.
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{m_ids["Root"], broken.id, {}}}));

        openProjectsTab();
        // Broken lists under its own name with its count, between pinned Alpha and Twin.
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(2)", "Broken(1)", "Twin(0)"}));
        // A damaged project must not make the list fall back to the empty state.
        QVERIFY(!m_app.tryFindItem(QStringLiteral("noProjects")));
        const QList<bool> marked{child(0, QStringLiteral("damagedMark"))->isVisible(),
                                 child(1, QStringLiteral("damagedMark"))->isVisible(),
                                 child(2, QStringLiteral("damagedMark"))->isVisible()};
        // Only row 1, Broken, shows the damaged mark.
        QCOMPARE(marked, (QList<bool>{false, true, false}));

        // "Add to project" offers all three; adding to another one works.
        Navigation::instance().toCardViewScreenById(m_ids["Leaf"]);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        m_app.click(m_app.findItems(QStringLiteral("moreButton")).last());
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = m_app.tryFindItem(QStringLiteral("addCardToProject"))));
        QTRY_VERIFY(entry->opacity() == 1.0);
        m_app.click(entry);
        QObject* dialog = openedDialog();
        QVERIFY(dialog);
        // Leaf is already in Alpha, so only Alpha is disabled, and the damaged Broken is still
        // offered.
        QCOMPARE(optionStates(),
                 (QList<QPair<QString, bool>>{{"Alpha", false}, {"Broken", true}, {"Twin", true}}));
        // Option 2 is Twin.
        m_app.click(m_app.findItem(QStringLiteral("projectOption_2")));
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("Add successfully"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(await(projects.listProjectIdsOfMetaCard(m_ids["Leaf"]))
                    .contains(projectId(QStringLiteral("Twin"))));
        backHome();

        // Opening it offers the reset instead of the folders.
        openProjectsTab();
        // Twin now holds Leaf, so its count becomes 1.
        QTRY_COMPARE(rowTexts(), (QStringList{"Alpha(2)", "Broken(1)", "Twin(1)"}));
        // Row 1 is Broken.
        m_app.click(row(1));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfProjectScreen")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("resetProjectTreeButton")));
        QCOMPARE(m_app.findItem(QStringLiteral("projectTitle"))->property("text").toString(),
                 QStringLiteral("Broken"));
        backHome();
    }

private:
    // Clicks the tab only when the screen is not already shown, then waits for it either way.
    void openProjectsTab() {
        if (!m_app.tryFindItem(QStringLiteral("projectsScreen")))
            m_app.click(m_app.findItem(QStringLiteral("tab_projects")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("projectsScreen")));
    }
    void backHome() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }
    // Returns null when the projects screen is not shown. Callers use it only after
    // openProjectsTab.
    QObject* controller() const {
        QQuickItem* screen = m_app.tryFindItem(QStringLiteral("projectsScreen"));
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }
    // Opens a name dialog with `button` (of a row, or the bar's), types and
    // accepts; the dialog is fully closed afterwards, as it is modal until then.
    void answer(const QString& button, const QString& dialogName, const QString& typed,
                int rowIndex = -1) {
        // The dialog object is looked up before the click, so the test can wait on its opened and
        // visible properties.
        QQuickItem* screen = m_app.findItem(QStringLiteral("projectsScreen"));
        QObject* dialog = screen ? screen->findChild<QObject*>(dialogName) : nullptr;
        QVERIFY(dialog);
        // A negative rowIndex means the button is the bar's; otherwise the button is looked up
        // inside that row.
        m_app.click(rowIndex < 0 ? m_app.findItem(button) : child(rowIndex, button));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* field = nullptr;
        // More than one nameField can exist, one per name dialog. The one with active focus
        // belongs to the dialog just opened.
        for (QQuickItem* item : m_app.findItems(QStringLiteral("nameField"))) {
            if (item->hasActiveFocus())
                field = item;
        }
        QVERIFY(field);
        field->setProperty("text", typed);
        // Return accepts the dialog with the text set just above.
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    // Returns null if the current screen has no such dialog, or if it is not opened within 5000
    // ms, polling every 20 ms.
    QObject* openedDialog() const {
        QObject* dialog =
            m_app.currentScreen()->findChild<QObject*>(QStringLiteral("addToProjectDialog"));
        if (!dialog)
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!dialog->property("opened").toBool() && waited.elapsed() < 5000)
            QTest::qWait(20);
        return dialog->property("opened").toBool() ? dialog : nullptr;
    }
    // Reads each option's name and enabled flag from the dialog controller's projects list, in
    // list order. It dereferences without null checks, so it is called only after openedDialog
    // returned a dialog.
    QList<QPair<QString, bool>> optionStates() const {
        QList<QPair<QString, bool>> states;
        for (const QVariant& option :
             m_app.currentScreen()
                 ->findChild<QObject*>(QStringLiteral("addToProjectDialog"))
                 ->property("controller")
                 .value<QObject*>()
                 ->property("projects")
                 .toList()) {
            const QVariantMap map = option.toMap();
            states.append({map.value("name").toString(), map.value("enabled").toBool()});
        }
        return states;
    }
    // Rows are found by object name projectRow_<index>, so index 0 is the top row as shown.
    QQuickItem* row(int index) const {
        return m_app.listRow(QStringLiteral("projectList"),
                             QStringLiteral("projectRow_%1").arg(index));
    }
    // Returns null when the row or the named child is absent, which lets QTRY_VERIFY keep retrying
    // while the list rebuilds.
    QQuickItem* child(int index, const QString& name) const {
        QQuickItem* r = row(index);
        return r ? r->findChild<QQuickItem*>(name) : nullptr;
    }
    // Each entry is a row's label text, such as "Alpha(2)", meaning the name followed by its card
    // count.
    QStringList rowTexts() const {
        return m_app.listRowTexts(QStringLiteral("projectList"), QStringLiteral("projectRow_"),
                                  QStringLiteral("rowLabel"));
    }
    // Looks the id up by exact name in the repository's listing. Returns an empty string when no
    // project has that name.
    QString projectId(const QString& name) {
        for (const Project& project : await(
                 ServiceRegistry::instance().find<ProjectRepository>().listProjectsWithCounts())) {
            if (project.name == name)
                return project.id;
        }
        return {};
    }
    // Does nothing unless LUMIDEX_SCREENSHOT_DIR is set. Otherwise it waits 300 ms before
    // grabbing, so the last change is drawn.
    void saveScreenshot(const QString& name) {
        const QByteArray dir = qgetenv("LUMIDEX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        QVERIFY(
            m_app.window()->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name)));
    }

    AppHarness m_app;
    // Filled once in initTestCase and only read afterwards.
    QHash<QString, QString> m_ids;
};

LUMIDEX_APP_TEST_MAIN(TestAppProjects)
#include "tst_app_projects.moc"
