// The trash screen in the real application: reaching it from the drawer, the
// count in its title, restoring, deleting for good and clearing, each behind
// its confirmation, and a restore that fails.
#include "support/AppHarness.h"

#include "app/home/HomeController.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/db/SqliteConnection.h"
#include "core/editing/DeleteCard.h"
#include "core/model/TextUtil.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QClipboard>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

// Slots run in declaration order and build on each other. Alpha, Beta and Gamma go to the trash.
// Beta is restored and Alpha deleted for good. Gamma fails to restore, then is cleared together
// with Stays. Every count in a later slot depends on what the earlier slots left behind.
class TestAppTrash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        // Each entry is a title, a content and optional tags. Beta's two lines are checked by the
        // selectable-text slot.
        const auto cards = m_app.createCards({
            {"Alpha", "first body", {"x"}},
            {"Beta", "second body\nwith two lines"},
            {"Gamma", "third body"},
            {"Stays", "never deleted"},
        });
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        // All four cards must be loaded before any slot runs.
        QVERIFY(m_app.waitForCardCount(4));
    }

    // Runs before anything has been trashed.
    void emptyTrashShowsZeroAndNoClear() {
        openTrash();
        QCOMPARE(titleText(), QStringLiteral("Trash(0)"));
        QQuickItem* clear = m_app.findItem(QStringLiteral("clearTrashButton"));
        QVERIFY(clear);
        QVERIFY(!clear->isEnabled());
        m_app.click(clear);
        // The short wait gives a wrongly opened dialog time to show before asserting that there is
        // none.
        QTest::qWait(100);
        QVERIFY(!UiMessages::instance().dialogOpen());
        backHome();
    }

    void drawerEntryOpensTheTrash() {
        QObject* drawer = m_app.settingsDrawer();
        QVERIFY(drawer);
        m_app.click(m_app.findItem(QStringLiteral("drawerButton")));
        QTRY_VERIFY(drawer->property("opened").toBool());
        QQuickItem* entry = m_app.findItem(QStringLiteral("trashEntry"));
        QVERIFY(entry);
        m_app.click(entry);
        QVERIFY(m_app.waitForScreen(QStringLiteral("trashScreen")));
        // Once the trash screen is shown, the drawer has closed itself.
        QTRY_VERIFY(!drawer->property("visible").toBool());
        backHome();
    }

    // Deleted one minute apart: newest deletion first, dated with the year.
    void listsNewestDeletionFirst() {
        // Alpha is dated at base, Beta at base + 60 s and Gamma at base + 120 s, so Gamma is the
        // newest deletion.
        const QDateTime base = QDateTime::currentDateTime().addDays(-400);
        int minute = 0;
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            moveToTrash(m_ids.value(QString::fromLatin1(title)), base.addSecs(60 * minute++));
        // Only Stays is left among the cards.
        QVERIFY(m_app.waitForCardCount(1));

        openTrash();
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(3)"));
        QTRY_COMPARE(tileTitles(), (QStringList{"Gamma", "Beta", "Alpha"}));
        QQuickItem* alpha = tile(QStringLiteral("Alpha"));
        QQuickItem* updated = child(alpha, QStringLiteral("tileUpdated"));
        QVERIFY(updated);
        // Alpha took minute 0, so its shown time is base itself.
        QCOMPARE(updated->property("text").toString(), humanizedTime(base, true));
        QQuickItem* clear = m_app.findItem(QStringLiteral("clearTrashButton"));
        QVERIFY(clear);
        QVERIFY(clear->isEnabled());
    }

    // Title and the whole content are selectable text, copied from a
    // right-click menu.
    void tilesHaveSelectableText() {
        // Relies on the trash screen still being open from the previous slot.
        QQuickItem* beta = tile(QStringLiteral("Beta"));
        QVERIFY(beta);
        // `child` matches only visible items, so this proves that the plain title is hidden and
        // the selectable one is shown.
        QVERIFY(!child(beta, QStringLiteral("tileTitle")));
        QQuickItem* title = child(beta, QStringLiteral("tileSelectableTitle"));
        QQuickItem* content = child(beta, QStringLiteral("tileSelectableContent"));
        QVERIFY(title);
        QVERIFY(content);
        QVERIFY(title->property("selectByMouse").toBool());
        QVERIFY(title->property("readOnly").toBool());
        QVERIFY(content->property("selectByMouse").toBool());
        QString all;
        QMetaObject::invokeMethod(content, "getText", Q_RETURN_ARG(QString, all), Q_ARG(int, 0),
                                  Q_ARG(int, content->property("length").toInt()));
        // Both lines, whatever separator the rich text uses between them.
        all.replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0x2029), QLatin1Char('\n'));
        QCOMPARE(all, QStringLiteral("second body\nwith two lines"));

        // Cleared so that "Beta" at the end can only come from this copy.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(m_app.window(), Qt::RightButton, Qt::NoModifier,
                          title->mapToScene({4, title->height() / 2}).toPoint());
        QTRY_VERIFY(menuVisible(title));
        QQuickItem* selectAll = nullptr;
        QTRY_VERIFY((selectAll = m_app.tryFindItem(QStringLiteral("selectAllText"))));
        // Full opacity means the menu's opening transition is done, so the click reaches the
        // entry.
        QTRY_COMPARE(selectAll->opacity(), 1.0);
        m_app.click(selectAll);
        QTRY_COMPARE(title->property("selectedText").toString(), QStringLiteral("Beta"));
        // The menu must be closed before the second right-click opens it again.
        QTRY_VERIFY(!menuVisible(title));
        QTest::mouseClick(m_app.window(), Qt::RightButton, Qt::NoModifier,
                          title->mapToScene({4, title->height() / 2}).toPoint());
        QQuickItem* copy = nullptr;
        QTRY_VERIFY((copy = m_app.tryFindItem(QStringLiteral("copySelection"))));
        QTRY_COMPARE(copy->opacity(), 1.0);
        m_app.click(copy);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Beta"));
        QTRY_VERIFY(!menuVisible(title));
    }

    void restoreBringsTheCardBack() {
        clickAction(QStringLiteral("Beta"), "restoreAction");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Restore card?"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Beta"));
        confirm();
        // The count drops from 3 to 2.
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(2)"));
        QCOMPARE(toastText(), QStringLiteral("Restore successfully"));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_COMPARE(tileTitles(), (QStringList{"Gamma", "Alpha"}));

        // Back in the shared list and on the home page, under its own title.
        QVERIFY(m_app.waitForCardCount(2));
        const MetaCard* back = GlobalState::metaCards().findById(m_ids.value("Beta"));
        QVERIFY(back);
        QCOMPARE(back->title(), QStringLiteral("Beta"));
        // A row index of 0 or more means the home list holds the card.
        QVERIFY(HomeController::instance().cards()->rowOf(m_ids.value("Beta")) >= 0);
    }

    void cancelledDeleteKeepsTheEntry() {
        clickAction(QStringLiteral("Alpha"), "deleteForeverAction");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Delete forever?"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Alpha"));
        QQuickItem* cancel = nullptr;
        QTRY_VERIFY((cancel = m_app.tryFindItem(QStringLiteral("dialogCancel"))));
        m_app.click(cancel);
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        // Gives a wrongly started delete time to show in the count.
        QTest::qWait(100);
        QCOMPARE(titleText(), QStringLiteral("Trash(2)"));
    }

    void deleteForeverRemovesOneEntry() {
        clickAction(QStringLiteral("Alpha"), "deleteForeverAction");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        confirm();
        // The count drops from 2 to 1, leaving Gamma.
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(1)"));
        QCOMPARE(toastText(), QStringLiteral("Delete successfully"));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_COMPARE(tileTitles(), QStringList{"Gamma"});
        // Gone for good: not among the cards either.
        QVERIFY(!GlobalState::metaCards().findById(m_ids.value("Alpha")));
    }

    // A restore that fails writes nothing, shows no toast and keeps the
    // dialog open; cancelling leaves everything as it was. The failure is
    // awaited first: asserting the unchanged state before the restore has
    // run would pass whatever the restore does.
    void failingRestoreChangesNothing() {
        // The trash screen is left before its row is edited, and opened again after the edit.
        backHome();
        // A tag longer than a tag may be makes saving the card fail.
        const QString id = m_ids.value("Gamma");
        await(m_app.database().run([id](DbSession& s) {
            Statement update = s.connection().prepare(
                QStringLiteral("update meta_card_trash_rows set tags = ?1 where id = ?2"));
            // The tags column gets a JSON array holding one tag of 513 't' characters.
            update.bind(1, QStringLiteral("[\"%1\"]").arg(QString(513, QLatin1Char('t'))));
            update.bind(2, id);
            update.step();
        }));
        openTrash();
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(1)"));
        const QString toastBefore = toastText();
        QObject* controller = m_app.currentScreen()->property("controller").value<QObject*>();
        QVERIFY(controller);
        QSignalSpy finished(controller, SIGNAL(restoreFinished(bool)));
        // False if the controller has no such signal; the spy would then never count.
        QVERIFY(finished.isValid());

        clickAction(QStringLiteral("Gamma"), "restoreAction");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        confirm();
        QTRY_COMPARE(finished.size(), 1);
        // The restore reports failure.
        QCOMPARE(finished.first().first().toBool(), false);

        // After the failure, the dialog is still open, the toast is unchanged and the count is
        // unchanged, and the card is not in the shared list.
        QVERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(toastText(), toastBefore);
        QCOMPARE(titleText(), QStringLiteral("Trash(1)"));
        QVERIFY(!GlobalState::metaCards().findById(id));
        // Reads the tables directly: one trash row and no card row mean the restore left nothing
        // half written.
        const auto stored = await(m_app.database().run([id](DbSession& s) {
            Statement trash = s.connection().prepare(
                QStringLiteral("select count(*) from meta_card_trash_rows where id = ?1"));
            trash.bind(1, id);
            trash.step();
            Statement cards = s.connection().prepare(
                QStringLiteral("select count(*) from meta_card_rows where id = ?1"));
            cards.bind(1, id);
            cards.step();
            return std::pair{trash.integer(0), cards.integer(0)};
        }));
        QCOMPARE(stored.first, 1);
        QCOMPARE(stored.second, 0);

        // Gamma stays in the trash for the clear slot.
        m_app.click(m_app.findItem(QStringLiteral("dialogCancel")));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
    }

    void clearEmptiesTheTrash() {
        // The trash screen is still current. Gamma plus Stays makes 2.
        moveToTrash(m_ids.value("Stays"), QDateTime::currentDateTime());
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(2)"));
        QQuickItem* clear = m_app.findItem(QStringLiteral("clearTrashButton"));
        QVERIFY(clear);
        QVERIFY(clear->isEnabled());
        // Waits for the previous dialog to be gone, so it cannot take the click.
        QTRY_VERIFY(!popupVisible());
        m_app.click(clear);
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Clear trash forever?"));
        // The clear dialog names no card.
        QCOMPARE(UiMessages::instance().dialogContent(), QString());
        confirm();
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(0)"));
        QCOMPARE(toastText(), QStringLiteral("Clear successfully"));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_VERIFY(tileTitles().isEmpty());
        QVERIFY(!clear->isEnabled());
        // Only the restored card is left.
        QVERIFY(m_app.waitForCardCount(1));
        backHome();
    }

    // Another card took the title while this one was in the trash: it comes
    // back under the settled title, and the toast says which.
    void restoreUnderATakenTitleSaysSo() {
        // The first Delta goes to the trash, then a second card takes the same title.
        const MetaCard gone = m_app.createCards({{"Delta", "the first Delta"}}).first();
        moveToTrash(gone.id(), QDateTime::currentDateTime());
        m_app.createCards({{"Delta", "the second Delta"}});
        openTrash();
        QTRY_COMPARE(tileTitles(), QStringList{"Delta"});
        QObject* controller = m_app.currentScreen()->property("controller").value<QObject*>();
        QSignalSpy finished(controller, SIGNAL(restoreFinished(bool)));

        clickAction(QStringLiteral("Delta"), "restoreAction");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        confirm();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().first().toBool());
        const MetaCard back = *await(
            ServiceRegistry::instance().find<MetaCardRepository>().retrieveMetaCardById(gone.id()));
        // Only the "Delta_" prefix is fixed. The toast must quote the exact title that was stored.
        QVERIFY2(back.title().startsWith(QStringLiteral("Delta_")), qPrintable(back.title()));
        QCOMPARE(toastText(), QStringLiteral("Restored as \"%1\"").arg(back.title()));
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_COMPARE(titleText(), QStringLiteral("Trash(0)"));
        backHome();
    }

private:
    // A failed QVERIFY in a helper returns only from the helper; the calling slot goes on.
    void openTrash() {
        Navigation::instance().toTrashScreen();
        QVERIFY(m_app.waitForScreen(QStringLiteral("trashScreen")));
    }
    void backHome() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }
    // Into the trash as the card view does it, then dated `deletedAt`.
    void moveToTrash(const QString& id, const QDateTime& deletedAt) {
        await(deleteCardToTrash(m_app.database(),
                                ServiceRegistry::instance().find<ProjectRepository>(), id));
        // Overwrites the trash row's updated_at with `deletedAt`; the list is ordered by this
        // time, newest first.
        await(m_app.database().run([id, deletedAt](DbSession& s) {
            Statement update = s.connection().prepare(
                QStringLiteral("update meta_card_trash_rows set updated_at = ?1 where id = ?2"));
            update.bind(1, deletedAt);
            update.bind(2, id);
            update.step();
        }));
    }
    QString titleText() const {
        QQuickItem* title = m_app.findItem(QStringLiteral("trashTitle"));
        return title ? title->property("text").toString() : QString();
    }
    QString toastText() const {
        QQuickItem* toast = m_app.findItem(QStringLiteral("toast"));
        return toast ? toast->property("text").toString() : QString();
    }
    // Breadth-first search for the first visible item with that name. The children of a hidden
    // item are still searched.
    static QQuickItem* child(QQuickItem* root, const QString& objectName) {
        QList<QQuickItem*> pending{root};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (item->isVisible() && item->objectName() == objectName)
                return item;
            pending += item->childItems();
        }
        return nullptr;
    }
    // The trash screen's tiles, top to bottom.
    QList<QQuickItem*> tiles() const {
        QList<QQuickItem*> found;
        QQuickItem* screen = m_app.currentScreen();
        if (!screen || screen->objectName() != QLatin1String("trashScreen"))
            return found;
        QList<QQuickItem*> pending{screen};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->objectName() == QLatin1String("cardTile") &&
                !item->property("cardId").toString().isEmpty())
                found.append(item);
            pending += item->childItems();
        }
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }
    QStringList tileTitles() const {
        QStringList titles;
        for (QQuickItem* tile : tiles())
            titles.append(tile->property("card").toMap().value("title").toString());
        return titles;
    }
    // The first tile with that title, or null.
    QQuickItem* tile(const QString& title) const {
        for (QQuickItem* tile : tiles()) {
            if (tile->property("card").toMap().value("title").toString() == title)
                return tile;
        }
        return nullptr;
    }
    // Waits until no dialog or popup is open, which could take the click. It then retries until
    // the tile is found, and clicks its visible action button.
    void clickAction(const QString& title, const char* action) {
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QTRY_VERIFY(!popupVisible());
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = tile(title)));
        QQuickItem* button = child(card, QString::fromLatin1(action));
        QVERIFY(button);
        m_app.click(button);
    }
    static bool menuVisible(QQuickItem* text) {
        QObject* menu = text->findChild<QObject*>(QStringLiteral("textEditMenu"));
        return menu && menu->property("visible").toBool();
    }
    bool popupVisible() const {
        // The dialog is looked up anywhere under the window, not only in the current screen.
        QObject* dialog = m_app.window()->findChild<QObject*>(QStringLiteral("simpleDialog"));
        return dialog && dialog->property("visible").toBool();
    }
    // Clicks OK only once the dialog's opening transition has finished.
    void confirm() {
        QObject* dialog = m_app.window()->findChild<QObject*>(QStringLiteral("simpleDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* ok = m_app.findItem(QStringLiteral("dialogOk"));
        QVERIFY(ok);
        m_app.click(ok);
    }

    AppHarness m_app;
    QHash<QString, QString> m_ids;
};

LUMIDEX_APP_TEST_MAIN(TestAppTrash)
#include "tst_app_trash.moc"
