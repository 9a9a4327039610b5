// The sortable card lists in the real application: the Surfing tab with its
// seeded shuffle, the children view with and without references, the sort
// menu and button, and both layouts.
#include "support/AppHarness.h"

#include "app/browse/CardChildrenController.h"
#include "app/browse/CardWaterfallController.h"
#include "app/cards/MetaCardListModel.h"
#include "app/home/HomeController.h"
#include "app/shell/AppRoot.h"
#include "app/shell/AppShell.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "app/shell/RouteArguments.h"
#include "core/browse/CardShuffle.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Set in the environment of a second process that starts the application on
// the same home, prints the Surfing order and exits.
const char* printSurfingVariable = "LUMIDEX_TEST_PRINT_SURFING";

QStringList titlesOf(const QList<MetaCard>& cards) {
    QStringList titles;
    for (const MetaCard& card : cards)
        titles.append(card.title());
    return titles;
}

QStringList titlesOf(const MetaCardList& cards) {
    return titlesOf(cards.cards());
}

} // namespace

class TestAppBrowse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        // Each card one minute newer than the one before.
        const auto cards = m_app.createCards({
            {"Far", "far away, nobody's child"},
            {"Root", "see [[Far]]"},
            {"Kid A", "a", {}, {"Root"}},
            {"Kid B", "bb bb", {}, {"Root"}},
            {"Grand", "a grandchild of two parents", {}, {"Kid A", "Kid B"}},
            {"Lonely", "a long text with no links at all, longer than every other card"},
            {"Backer", "points at [[Grand]]"},
        });
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        QVERIFY(m_app.waitForCardCount(7));
        QTRY_COMPARE(GlobalState::instance().cardCount(), 7);
    }

    void listsOpenInTitlesOnlyLayout() {
        QVERIFY(!store().contains(QStringLiteral("detail_card_mode")));
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        QVERIFY(!surfing->showCardDetail());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("titleCardList")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("detailCardList")));
        QTRY_COMPARE(m_app.findItems(QStringLiteral("titleTile")).size(), 7);
        QCOMPARE(titleText(QStringLiteral("surfingTitle")), QStringLiteral("Surfing(7)"));
        // Random mode: the refresh button, no sort button.
        QVERIFY(m_app.findItem(QStringLiteral("refreshButton")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("sortButton")));
    }

    void surfingStartsInTheSeedZeroShuffle() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        QCOMPARE(surfing->shuffleSeed(), 0);
        const QStringList order = surfing->cardTitles();
        QCOMPARE(order, titlesOf(stableShuffle(GlobalState::metaCards().cards(), 0)));
        // The shuffle does not follow the shared list's order.
        QVERIFY(order != titlesOf(GlobalState::metaCards()));
    }

    void surfingOrderIsTheSameInAnotherStart() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        const QStringList order = surfing->cardTitles();
        // Two fresh starts of the application on the same data.
        QCOMPARE(surfingOrderOfAnotherStart(), order);
        QCOMPARE(surfingOrderOfAnotherStart(), order);
    }

    void editingACardKeepsTheOrderAndNewCardsTakeTheSeedsOrder() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        const QStringList before = surfing->cardTitles();
        saveContent(QStringLiteral("Lonely"), QStringLiteral("edited, and now short"));
        QTRY_VERIFY(contentOf(*surfing, QStringLiteral("Lonely")) ==
                    QStringLiteral("edited, and now short"));
        QCOMPARE(surfing->cardTitles(), before);

        // A card added while another tab is shown is there when Surfing is shown again.
        QQuickItem* layout = m_app.findItem(QStringLiteral("layout"));
        QVERIFY(layout);
        layout->setProperty("currentIndex", 0);
        const auto added = m_app.createCards({{"Newcomer", "late"}});
        m_ids.insert(QStringLiteral("Newcomer"), added.first().id());
        QVERIFY(m_app.waitForCardCount(8));
        QCOMPARE(openSurfing(), surfing);
        QTRY_COMPARE(surfing->count(), 8);
        QCOMPARE(surfing->cardTitles(),
                 titlesOf(stableShuffle(GlobalState::metaCards().cards(), 0)));
        QVERIFY(surfing->cardTitles().contains(QStringLiteral("Newcomer")));
        QTRY_COMPARE(titleText(QStringLiteral("surfingTitle")), QStringLiteral("Surfing(8)"));
    }

    void refreshShufflesAgainFromTheTop() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        const QStringList before = surfing->cardTitles();
        QSignalSpy scrolled(surfing, &CardListSorterController::scrollToTopRequested);
        click(m_app.findItem(QStringLiteral("refreshButton")));
        QTRY_COMPARE(surfing->shuffleSeed(), 1);
        QCOMPARE(scrolled.count(), 1);
        QVERIFY(surfing->cardTitles() != before);
        QCOMPARE(surfing->cardTitles(),
                 titlesOf(stableShuffle(GlobalState::metaCards().cards(), 1)));
        // A restart of the interface starts from seed 0 again.
        const QStringList seedOne = surfing->cardTitles();
        AppRoot::instance().restart();
        QTRY_VERIFY(openSurfing() && openSurfing()->shuffleSeed() == 0);
        QCOMPARE(openSurfing()->cardTitles(), before);
    }

    void sortModesAndTheDirection() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        QSignalSpy scrolled(surfing, &CardListSorterController::scrollToTopRequested);
        const QStringList shuffled = surfing->cardTitles();
        const QStringList newestFirst = titlesOf(GlobalState::metaCards());

        chooseSortMode(CardListSorterController::UpdatedAt);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::UpdatedAt);
        QCOMPARE(surfing->cardTitles().first(), QStringLiteral("Lonely")); // edited last
        QCOMPARE(scrolled.count(), 1);
        QQuickItem* sortButton = nullptr;
        QTRY_VERIFY((sortButton = m_app.tryFindItem(QStringLiteral("sortButton"))));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("refreshButton")));
        QQuickItem* icon = m_app.findItem(QStringLiteral("sortIcon"));
        QVERIFY(icon);
        const QColor normal = icon->property("color").value<QColor>();

        click(sortButton);
        QTRY_VERIFY(surfing->ascending());
        QCOMPARE(surfing->cardTitles().last(), QStringLiteral("Lonely"));
        QCOMPARE(surfing->cardTitles().first(), QStringLiteral("Far")); // the oldest
        QCOMPARE(scrolled.count(), 2);
        QTRY_VERIFY(icon->property("color").value<QColor>() != normal);

        // A new mode goes back to descending.
        chooseSortMode(CardListSorterController::ContentLength);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::ContentLength);
        QVERIFY(!surfing->ascending());
        QCOMPARE(surfing->cardTitles().first(), QStringLiteral("Grand"));
        QCOMPARE(surfing->cardTitles().last(), QStringLiteral("Kid A"));
        QTRY_COMPARE(icon->property("color").value<QColor>(), normal);

        chooseSortMode(CardListSorterController::BacklinkCount);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::BacklinkCount);
        const QStringList byBacklinks = surfing->cardTitles();
        QCOMPARE(QSet<QString>(byBacklinks.begin(), byBacklinks.begin() + 2),
                 (QSet<QString>{"Far", "Grand"}));

        chooseSortMode(CardListSorterController::LinkCount);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::LinkCount);
        const QStringList byLinks = surfing->cardTitles();
        QCOMPARE(QSet<QString>(byLinks.begin(), byLinks.begin() + 2),
                 (QSet<QString>{"Root", "Backer"}));

        // "Random" again is the shuffle of the current seed.
        chooseSortMode(CardListSorterController::Random);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::Random);
        QCOMPARE(surfing->cardTitles(), shuffled);
        // None of this touched the shared list or the home list.
        QCOMPARE(titlesOf(GlobalState::metaCards()), newestFirst);
        QCOMPARE(titlesOf(HomeController::instance().cards()->cards()), newestFirst);
    }

    void sortingSurfingLeavesTheHomeListAlone() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        const QStringList home = titlesOf(HomeController::instance().cards()->cards());
        surfing->setSortMode(CardListSorterController::ContentLength);
        QCOMPARE(titlesOf(HomeController::instance().cards()->cards()), home);
        QCOMPARE(titlesOf(GlobalState::metaCards()), home);
        // An edit while sorted: the list is sorted again, the home list stays newest first.
        saveContent(QStringLiteral("Kid A"), QString(200, QLatin1Char('x')));
        QTRY_COMPARE(surfing->cardTitles().first(), QStringLiteral("Kid A"));
        QTRY_COMPARE(titlesOf(HomeController::instance().cards()->cards()).first(),
                     QStringLiteral("Kid A"));
        surfing->setSortMode(CardListSorterController::Random);
    }

    void childrenWithoutReferences() {
        CardChildrenController* children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        QVERIFY(!children->includeReferences());
        const QStringList titles = children->cardTitles();
        // Root first, its children, then the grandchild reached through both once.
        QCOMPARE(titles.size(), 4);
        QCOMPARE(titles.first(), QStringLiteral("Root"));
        QCOMPARE(QSet<QString>(titles.begin() + 1, titles.begin() + 3),
                 (QSet<QString>{"Kid A", "Kid B"}));
        QCOMPARE(titles.last(), QStringLiteral("Grand"));
        QCOMPARE(titleText(QStringLiteral("childrenTitle")), QStringLiteral("Children(4)"));
        // Random mode without a refresh action: neither button.
        QVERIFY(!m_app.tryFindItem(QStringLiteral("sortButton")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("refreshButton")));
        backHome();

        QVERIFY(openChildren(QStringLiteral("Lonely")));
        QCOMPARE(currentChildren()->cardTitles(), QStringList{"Lonely"});
        QCOMPARE(titleText(QStringLiteral("childrenTitle")), QStringLiteral("Children(1)"));
        backHome();
    }

    void childrenWithReferencesAreRemembered() {
        CardChildrenController* children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        openSortMenu();
        QQuickItem* toggle = nullptr;
        QTRY_VERIFY((toggle = m_app.tryFindItem(QStringLiteral("includeReferencesSwitch"))));
        click(toggle);
        QTRY_VERIFY(children->includeReferences());
        // References and backlinks of the listed cards come after all descendants.
        QTRY_COMPARE(children->count(), 6);
        QCOMPARE(children->cardTitles().mid(4), (QStringList{"Far", "Backer"}));
        QCOMPARE(titleText(QStringLiteral("childrenTitle")), QStringLiteral("Children(6)"));
        QCOMPARE(store().readBool(QStringLiteral("list_card_children_with_references_key")),
                 std::optional<bool>(true));
        QTest::keyClick(m_app.window(), Qt::Key_Escape); // closes the menu
        backHome();

        children = openChildren(QStringLiteral("Root"));

        QVERIFY(children);
        QVERIFY(children->includeReferences());
        QCOMPARE(children->count(), 6);
        children->setIncludeReferences(false);
        QCOMPARE(children->count(), 4);
        backHome();
        children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        QVERIFY(!children->includeReferences());
        QCOMPARE(children->count(), 4);
        backHome();
    }

    void childrenSortAndFollowTheSharedList() {
        CardChildrenController* children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        openSortMenu();
        // The children view offers no "Random".
        QTRY_VERIFY(m_app.tryFindItem(
            QStringLiteral("sortMode_%1").arg(int(CardListSorterController::UpdatedAt))));
        QVERIFY(!m_app.tryFindItem(
            QStringLiteral("sortMode_%1").arg(int(CardListSorterController::Random))));
        click(m_app.findItem(
            QStringLiteral("sortMode_%1").arg(int(CardListSorterController::ChildCount))));
        QTRY_COMPARE(children->sortMode(), CardListSorterController::ChildCount);
        QCOMPARE(children->cardTitles().first(), QStringLiteral("Root"));
        QCOMPARE(children->cardTitles().last(), QStringLiteral("Grand"));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("sortButton")));

        // A new grandchild appears in the open view, in its sorted place.
        m_app.createCards({{"Great", "deeper", {}, {"Grand"}}});
        QTRY_COMPARE(children->count(), 5);
        QCOMPARE(children->cardTitles().last(), QStringLiteral("Great"));
        QCOMPARE(titleText(QStringLiteral("childrenTitle")), QStringLiteral("Children(5)"));

        // A change made while a screen lies above the view shows when it is back on top.
        Navigation::instance().toCardViewScreenById(m_ids.value("Root"));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        m_app.createCards({{"Deepest", "deeper still", {}, {"Great"}}});
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardChildrenScreen")));
        QTRY_COMPARE(children->count(), 6);
        QCOMPARE(children->cardTitles().last(), QStringLiteral("Deepest"));
        QTRY_COMPARE(titleText(QStringLiteral("childrenTitle")), QStringLiteral("Children(6)"));
        backHome();
        // Every opening starts in descendant order.
        children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        QCOMPARE(children->sortMode(), CardListSorterController::Random);
        QCOMPARE(children->cardTitles().last(), QStringLiteral("Deepest"));
        backHome();
    }

    void titleTileOpensTheCardByTitle() {
        QVERIFY(openSurfing());
        QQuickItem* tile = nullptr;
        QTRY_VERIFY((tile = m_app.tryFindItem(QStringLiteral("titleTile"))));
        const QString title = tile->property("title").toString();
        click(tile);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QObject* view = m_app.currentScreen()->property("controller").value<QObject*>();
        QCOMPARE(view->property("title").toString(), title);
        QCOMPARE(view->property("heroPrefix").toString(), QStringLiteral("r"));
        backHome();
    }

    void detailLayoutIsStoredAndShowsTheCounts() {
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        openSortMenu();
        QQuickItem* onlyTitle = nullptr;
        QTRY_VERIFY((onlyTitle = m_app.tryFindItem(QStringLiteral("onlyTitleSwitch"))));
        QVERIFY(onlyTitle->property("checked").toBool());
        click(onlyTitle);
        QTRY_VERIFY(surfing->showCardDetail());
        QCOMPARE(store().readBool(QStringLiteral("detail_card_mode")), std::optional<bool>(true));
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("detailCardList")));

        // Sorted by children, Root comes first.
        surfing->setSortMode(CardListSorterController::ChildCount);
        QQuickItem* first = nullptr;
        QTRY_VERIFY((first = firstSurfingTile()) &&
                    first->property("cardId").toString() == m_ids.value("Root"));
        QStringList captions;
        for (QQuickItem* label : first->findChildren<QQuickItem*>()) {
            const QString text = label->property("text").toString();
            if (text.startsWith("Links ") || text.startsWith("Backlinks ") ||
                text.startsWith("Chars "))
                captions.append(text);
        }
        QCOMPARE(captions, (QStringList{"Links 1", "Backlinks 0", "Chars 11"}));

        // The choice is shared: the children view opens in the same layout.
        CardChildrenController* children = openChildren(QStringLiteral("Root"));
        QVERIFY(children);
        QVERIFY(children->showCardDetail());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("detailCardList")));
        backHome();

        QVERIFY(openSurfing());
        click(firstSurfingTile());
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QObject* view = m_app.currentScreen()->property("controller").value<QObject*>();
        QCOMPARE(view->property("title").toString(), QStringLiteral("Root"));
        QCOMPARE(view->property("heroPrefix").toString(), QStringLiteral("waterfall "));
        backHome();
        surfing->setSortMode(CardListSorterController::Random);
        surfing->setShowCardDetail(false);
    }

    void aNewSortShowsTheListFromTheTop() {
        QList<NewCard> many;
        for (int i = 0; i < 60; ++i)
            many.append({QStringLiteral("Filler %1").arg(i), QString(i + 1, QLatin1Char('z'))});
        const int before = GlobalState::instance().cardCount();
        m_app.createCards(many);
        CardWaterfallController* surfing = openSurfing();
        QVERIFY(surfing);
        QTRY_COMPARE(surfing->count(), before + 60);
        QQuickItem* list = m_app.findItem(QStringLiteral("titleCardList"));
        QVERIFY(list);
        QQuickItem* view = list->property("view").value<QQuickItem*>();
        QVERIFY(view);
        const qreal top = view->property("contentY").toReal();
        QTRY_VERIFY(view->property("contentHeight").toReal() > view->height() + 400);
        view->setProperty("contentY", top + 400);
        QTRY_COMPARE(view->property("contentY").toReal(), top + 400);

        // The menu shows the current mode as chosen; a new one scrolls to the top.
        openSortMenu();
        QQuickItem* randomRow = nullptr;
        QTRY_VERIFY(
            (randomRow = m_app.tryFindItem(
                 QStringLiteral("sortMode_%1").arg(int(CardListSorterController::Random)))));
        QVERIFY(randomRow->property("checked").toBool());
        QQuickItem* lengthRow = m_app.findItem(
            QStringLiteral("sortMode_%1").arg(int(CardListSorterController::ContentLength)));
        QVERIFY(lengthRow && !lengthRow->property("checked").toBool());
        click(lengthRow);
        QTRY_COMPARE(surfing->sortMode(), CardListSorterController::ContentLength);
        QTRY_COMPARE(view->property("contentY").toReal(), top);

        // So does the direction.
        view->setProperty("contentY", top + 400);
        click(m_app.findItem(QStringLiteral("sortButton")));
        QTRY_VERIFY(surfing->ascending());
        QTRY_COMPARE(view->property("contentY").toReal(), top);

        // A refresh in random mode too; an edit does not move the list.
        surfing->setSortMode(CardListSorterController::Random);
        QTest::qWait(500); // the grid places the reshuffled tiles
        view->setProperty("contentY", top + 400);
        QSignalSpy scrolled(surfing, &CardListSorterController::scrollToTopRequested);
        saveContent(QStringLiteral("Root"), QStringLiteral("see [[Far]] again"));
        QTRY_COMPARE(contentOf(*surfing, QStringLiteral("Root")),
                     QStringLiteral("see [[Far]] again"));
        QTest::qWait(50);
        // Tiles coming into view are measured and the grid may shift a little,
        // but the list stays where it was scrolled to.
        QCOMPARE(scrolled.count(), 0);
        QVERIFY(view->property("contentY").toReal() > top + 300);
        click(m_app.findItem(QStringLiteral("refreshButton")));
        QTRY_COMPARE(view->property("contentY").toReal(), top);
    }

private:
    // The pointer moves there first, as a real one does: a press with no move
    // before it can miss a button whose tab was just shown again.
    void click(QQuickItem* item) {
        QVERIFY(item);
        const QPointF local(item->width() / 2, qMin(item->height() / 2, 20.0));
        QTest::mouseMove(m_app.window(), item->mapToScene(local).toPoint());
        QTest::qWait(20);
        m_app.click(item, local);
    }

    KeyValueStore& store() { return ServiceRegistry::instance().find<KeyValueStore>(); }

    // The Surfing tab of the home screen, made current.
    CardWaterfallController* openSurfing() {
        QQuickItem* layout = m_app.findItem(QStringLiteral("layout"));
        if (!layout)
            return nullptr;
        layout->setProperty("currentIndex", 1);
        QQuickItem* screen = nullptr;
        for (int i = 0; i < 50 && !screen; ++i) {
            screen = m_app.tryFindItem(QStringLiteral("cardWaterfallScreen"));
            if (!screen)
                QTest::qWait(20);
        }
        return screen ? qobject_cast<CardWaterfallController*>(
                            screen->property("controller").value<QObject*>())
                      : nullptr;
    }

    CardChildrenController* currentChildren() const {
        QQuickItem* screen = m_app.currentScreen();
        return screen ? qobject_cast<CardChildrenController*>(
                            screen->property("controller").value<QObject*>())
                      : nullptr;
    }

    CardChildrenController* openChildren(const QString& title) {
        Navigation::instance().toCardChildrenScreen(m_ids.value(title));
        if (!m_app.waitForScreen(QStringLiteral("cardChildrenScreen")))
            return nullptr;
        CardChildrenController* controller = currentChildren();
        return controller && controller->cardId() == m_ids.value(title) ? controller : nullptr;
    }

    void backHome() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    // Menus are popups, outside the tree of items.
    bool sortMenuOpen() const {
        const auto menus = m_app.window()->findChildren<QObject*>(QStringLiteral("sortCardsMenu"));
        for (QObject* menu : menus)
            if (menu->property("opened").toBool())
                return true;
        return false;
    }

    void openSortMenu() {
        click(m_app.findItems(QStringLiteral("sortMenuButton")).last());
        QTRY_VERIFY(sortMenuOpen());
    }

    void chooseSortMode(CardListSorterController::SortMode mode) {
        openSortMenu();
        QQuickItem* item = nullptr;
        QTRY_VERIFY((item = m_app.tryFindItem(QStringLiteral("sortMode_%1").arg(int(mode)))));
        click(item);
        QTRY_VERIFY(!sortMenuOpen());
    }

    QString titleText(const QString& name) const {
        QQuickItem* label = m_app.findItem(name);
        return label ? label->property("text").toString() : QString();
    }

    QQuickItem* firstSurfingTile() const {
        const QList<QQuickItem*> tiles = m_app.findItems(QStringLiteral("cardTile"));
        QQuickItem* best = nullptr;
        for (QQuickItem* tile : tiles) {
            if (tile->property("cardId").toString().isEmpty())
                continue;
            if (!best || tile->mapToScene({0, 0}).y() < best->mapToScene({0, 0}).y())
                best = tile;
        }
        return best;
    }

    static QString contentOf(const CardListSorterController& list, const QString& title) {
        for (const MetaCard& card : list.metaCards())
            if (card.title() == title)
                return card.content();
        return {};
    }

    void saveContent(const QString& title, const QString& content) {
        const QString id = m_ids.value(title);
        await(m_app.database().transaction([id, content](DbSession& s) {
            MetaCard card = *MetaCardRepository::retrieveMetaCardById(s, id);
            card.setContent(content);
            card.setReferences(
                MetaCardRepository::listMetaCardsByTitles(s, card.referenceTitles()));
            MetaCardRepository::createOrUpdateMetaCard(s, card);
            return true;
        }));
    }

    // Starts this test program again on the same home, where it runs the
    // application and prints the Surfing order instead of testing.
    QStringList surfingOrderOfAnotherStart() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(printSurfingVariable), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("second start failed: exit %d\n%s", process.exitCode(),
                     process.readAllStandardError().constData());
            return {};
        }
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const qsizetype begin = out.indexOf(QStringLiteral("SURFING\n"));
        if (begin < 0)
            return {};
        return out.mid(begin + 8).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    AppHarness m_app;
    QHash<QString, QString> m_ids;
};

// In the second process: the application on the inherited home, the Surfing
// tab once the whole list is read, its order printed.
static int printSurfingOrder(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    AppHarness harness;
    if (!harness.start())
        return 1;
    QElapsedTimer timer;
    timer.start();
    while (!HomeController::instance().loaded() && timer.elapsed() < 20000)
        QTest::qWait(20);
    QQuickItem* layout = harness.tryFindItem(QStringLiteral("layout"));
    if (!layout)
        return 2;
    layout->setProperty("currentIndex", 1);
    QQuickItem* screen = nullptr;
    for (int i = 0; i < 250 && !screen; ++i) {
        screen = harness.tryFindItem(QStringLiteral("cardWaterfallScreen"));
        if (!screen)
            QTest::qWait(20);
    }
    auto* surfing = screen ? qobject_cast<CardWaterfallController*>(
                                 screen->property("controller").value<QObject*>())
                           : nullptr;
    if (!surfing || surfing->count() == 0)
        return 3;
    QTextStream(stdout) << "SURFING\n" << surfing->cardTitles().join(QLatin1Char('\n')) << "\n";
    return 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(printSurfingVariable))
        return printSurfingOrder(argc, argv);
    QTemporaryDir home;
    useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    TestAppBrowse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_browse.moc"
