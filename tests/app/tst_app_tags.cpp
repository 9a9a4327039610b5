// The tags tab and the cards of a tag in the real application: counts and
// pin order (stale pins skipped), pinning, renames with their refusals, counts
// after trash and restore, and a tag's cards added to a project.
#include "support/AppHarness.h"

#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/db/SqliteConnection.h"
#include "core/editing/DeleteCard.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppTags : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(700);
        // Newest last: "x" is touched last, so it leads the unpinned tags.
        const auto cards = m_app.createCards({
            {"Zed", "only z", {"z"}},
            {"Why", "only y", {"y"}},
            {"Alpha", "x and w", {"x", "w"}},
            {"Beta", "x alone", {"x"}},
        });
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        QVERIFY(m_app.waitForCardCount(4));
        for (const Tag& tag : await(m_app.database().run(
                 [](DbSession& s) { return MetaCardRepository::listTagWithCounts(s); })))
            m_tagIds.insert(tag.name, tag.id);
        QCOMPARE(m_tagIds.size(), 4);
        // Tags touched in this order, so the unpinned ones list as x, w, y, z.
        const QDateTime base = QDateTime::currentDateTime().addDays(-3);
        int minute = 0;
        for (const char* name : {"z", "y", "w", "x"}) {
            const QString id = m_tagIds[QString::fromLatin1(name)];
            const QDateTime time = base.addSecs(60 * minute++);
            await(m_app.database().run([id, time](DbSession& s) {
                Statement update = s.connection().prepare(
                    QStringLiteral("update tag_rows set updated_at = ? where id = ?"));
                update.bind(1, time);
                update.bind(2, id);
                update.execute();
            }));
        }
    }

    // Pins: z, then an id naming no tag, then y.
    void pinnedFirstStaleSkipped() {
        await(ConfigService::instance().set(kTagStickToTopIds,
                                            m_tagIds["z"] + ",gone-tag-id," + m_tagIds["y"]));
        openTagsTab();
        QTRY_COMPARE(rowTexts(), (QStringList{"z(1)", "y(1)", "x(2)", "w(1)"}));
        QCOMPARE(m_app.findItem(QStringLiteral("tagsTitle"))->property("text").toString(),
                 QStringLiteral("Tag(4)"));
        QVERIFY(pinButton(0)->property("accent").toBool());
        QVERIFY(!pinButton(2)->property("accent").toBool());
    }

    void pinAndUnpinReorder() {
        openTagsTab();
        m_app.click(pinButton(2)); // x
        QTRY_COMPARE(rowTexts(), (QStringList{"x(2)", "z(1)", "y(1)", "w(1)"}));
        QCOMPARE(await(pinnedTags(ConfigService::instance())).first(), m_tagIds["x"]);
        m_app.click(pinButton(0)); // x again: back to its place by update time
        QTRY_COMPARE(rowTexts(), (QStringList{"z(1)", "y(1)", "x(2)", "w(1)"}));
    }

    // A second click that comes before the first pin is read back would
    // decide on the old pins: the button waits, and the id is stored once.
    void aFastSecondClickPinsOnce() {
        openTagsTab();
        QTRY_COMPARE(rowTexts(), (QStringList{"z(1)", "y(1)", "x(2)", "w(1)"}));
        QObject* controller =
            m_app.findItem(QStringLiteral("tagsScreen"))->property("controller").value<QObject*>();
        QQuickItem* button = pinButton(3);
        QVERIFY(button);
        QVERIFY(!button->property("busy").toBool());
        const QString w = m_tagIds["w"];
        // The first click; the second comes before its write is read back,
        // and is not passed on to the row (which would open the tag).
        QMetaObject::invokeMethod(controller, "togglePin", Q_ARG(QString, w));
        QVERIFY(button->property("busy").toBool());
        m_app.click(button);
        QTRY_COMPARE(rowTexts(), (QStringList{"w(1)", "z(1)", "y(1)", "x(2)"}));
        QTRY_VERIFY(pinButton(0) && !pinButton(0)->property("busy").toBool());
        QVERIFY(m_app.tryFindItem(QStringLiteral("tagsScreen")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("cardsOfTagScreen")));
        QCOMPARE(await(ConfigService::instance().get(kTagStickToTopIds)).split(',').count(w), 1);

        m_app.click(pinButton(0)); // one unpin is enough
        QTRY_COMPARE(rowTexts(), (QStringList{"z(1)", "y(1)", "x(2)", "w(1)"}));
        QVERIFY(!await(pinnedTags(ConfigService::instance())).contains(w));
    }

    void rename_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::newRow("taken name")
            << 1 << QStringLiteral(" x ") << QStringLiteral("Tag x already exists")
            << QStringList{"z(1)", "y(1)", "x(2)", "w(1)"};
        QTest::newRow("blanks") << 1 << QStringLiteral("   ")
                                << QStringLiteral("Tag name cant be empty")
                                << QStringList{"z(1)", "y(1)", "x(2)", "w(1)"};
        // Renamed now, so it leads the unpinned tags.
        QTest::newRow("trimmed") << 3 << QStringLiteral("  ww ") << QString()
                                 << QStringList{"z(1)", "y(1)", "ww(1)", "x(2)"};
    }
    void rename() {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        QFETCH(QStringList, rowsAfter);
        openTagsTab();
        QTRY_VERIFY(!rowTexts().isEmpty());
        QQuickItem* screen = m_app.findItem(QStringLiteral("tagsScreen"));
        QVERIFY(screen);
        QObject* controller = screen->property("controller").value<QObject*>();
        QSignalSpy finished(controller, SIGNAL(renameFinished(bool)));
        // A dialog still closing would take the click, and one closed before
        // its opening transition ended would leave its dimmer behind (as a
        // user's hand never does).
        QObject* dialog = screen->findChild<QObject*>(QStringLiteral("renameTagDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        m_app.click(child(row, QStringLiteral("renameTagButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* field = m_app.findItem(QStringLiteral("nameField"));
        QCOMPARE(field->property("text").toString(),
                 rowTexts().value(row).section(QLatin1Char('('), 0, 0));
        field->setProperty("text", typed);
        m_app.click(m_app.findItem(QStringLiteral("nameOk")));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), toast.isEmpty());
        if (!toast.isEmpty()) {
            QVERIFY(UiMessages::instance().toastIsError());
            QCOMPARE(UiMessages::instance().toastText(), toast);
        }
        QTRY_COMPARE(rowTexts(), rowsAfter);
        // Modal until its closing transition ends.
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The only card of the pinned tag z goes to the trash and comes back.
    void countsAfterTrashAndRestore() {
        openTagsTab();
        auto& projects = ServiceRegistry::instance().find<ProjectRepository>();
        await(deleteCardToTrash(m_app.database(), projects, m_ids["Zed"]));
        QTRY_COMPARE(rowTexts(), (QStringList{"y(1)", "ww(1)", "x(2)"}));
        QCOMPARE(m_app.findItem(QStringLiteral("tagsTitle"))->property("text").toString(),
                 QStringLiteral("Tag(3)"));
        auto& trash = ServiceRegistry::instance().find<TrashRepository>();
        const QList<MetaCard> deleted = await(m_app.database().run(
            [](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); }));
        QCOMPARE(deleted.size(), 1);
        await(trash.restoreDeletedMetaCard(deleted.first()));
        QTRY_COMPARE(rowTexts(), (QStringList{"z(1)", "y(1)", "ww(1)", "x(2)"}));
    }

    void rowOpensTheCardsOfTheTag() {
        openTagsTab();
        QTRY_VERIFY(rowTexts().contains(QStringLiteral("x(2)")));
        m_app.click(row(int(rowTexts().indexOf(QStringLiteral("x(2)")))));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfTagScreen")));
        QCOMPARE(m_app.findItem(QStringLiteral("cardsOfTagTitle"))->property("text").toString(),
                 QStringLiteral("x(2)"));
        QObject* controller = tagController();
        // The shared list's order (newest first) until a mode is chosen.
        QStringList titles;
        QMetaObject::invokeMethod(controller, "cardTitles", Q_RETURN_ARG(QStringList, titles));
        QCOMPARE(titles, (QStringList{"Beta", "Alpha"}));
        // Tagging another card elsewhere shows it here.
        MetaCard why =
            *await(ServiceRegistry::instance().find<MetaCardRepository>().retrieveMetaCardById(
                m_ids["Why"]));
        why.setTags({QStringLiteral("y"), QStringLiteral("x")});
        await(ServiceRegistry::instance().find<MetaCardRepository>().createOrUpdateMetaCard(why));
        QTRY_COMPARE(m_app.findItem(QStringLiteral("cardsOfTagTitle"))->property("text").toString(),
                     QStringLiteral("x(3)"));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    // Several cards: every project can be chosen, even one holding some of them.
    void addTheCardsOfATagToAProject() {
        auto& projects = ServiceRegistry::instance().find<ProjectRepository>();
        const Project holder = Project::fromName(QStringLiteral("Holder"));
        await(projects.createOrUpdateProject(holder));
        await(projects.batchCreateOrUpdateMetaCardProjectRow({{m_ids["Alpha"], holder.id, {}}}));
        Navigation::instance().toCardsOfTagScreen(QStringLiteral("x"));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardsOfTagScreen")));
        m_app.click(m_app.findItem(QStringLiteral("addToProjectButton")));
        QObject* dialog =
            m_app.currentScreen()->findChild<QObject*>(QStringLiteral("addToProjectDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* option = m_app.findItem(QStringLiteral("projectOption_0"));
        QVERIFY(option);
        QVERIFY(option->isEnabled());
        QVERIFY(option->isEnabled());
        m_app.click(option);
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("Add successfully"));
        const QList<MetaCard> members = await(projects.listMetaCardsByProjectId(
            holder.id, await(m_app.database().run([](DbSession& s) {
                return MetaCardRepository::listAllMetaCards(s).cards();
            }))));
        QCOMPARE(members.size(), 3);
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

private:
    void openTagsTab() {
        if (!m_app.tryFindItem(QStringLiteral("tagsScreen")))
            m_app.click(m_app.findItem(QStringLiteral("tab_tags")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("tagsScreen")));
    }
    QQuickItem* row(int index) const {
        return m_app.listRow(QStringLiteral("tagList"), QStringLiteral("tagRow_%1").arg(index));
    }
    QQuickItem* child(int index, const QString& name) const {
        QQuickItem* r = row(index);
        return r ? r->findChild<QQuickItem*>(name) : nullptr;
    }
    QQuickItem* pinButton(int index) const { return child(index, QStringLiteral("pinTagButton")); }
    QStringList rowTexts() const {
        return m_app.listRowTexts(QStringLiteral("tagList"), QStringLiteral("tagRow_"),
                                  QStringLiteral("rowLabel"));
    }
    QObject* tagController() const {
        QQuickItem* screen = m_app.tryFindItem(QStringLiteral("cardsOfTagScreen"));
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }

    AppHarness m_app;
    QHash<QString, QString> m_ids;
    QHash<QString, QString> m_tagIds;
};

LUMIDEX_APP_TEST_MAIN(TestAppTags)
#include "tst_app_tags.moc"
