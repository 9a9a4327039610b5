// The real application on a temporary home: the home list, its columns, the
// incremental model updates and opening a card from a tile.
#include "support/AppHarness.h"

#include "app/cards/MetaCardListModel.h"
#include "app/home/HomeController.h"
#include "app/shell/Navigation.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppHome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.createCards({{"Oldest card", "first **words**"},
                           {"Middle card", "see [[Oldest card]]"},
                           {"Newest card", "* one\n* two"}});
        QVERIFY(m_app.waitForCardCount(3));
    }

    void listShowsNewestFirst() {
        m_app.resize(600);
        QTRY_COMPARE(titles(), (QStringList{"Newest card", "Middle card", "Oldest card"}));
    }

    void columnsFollowTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("800") << 800 << 1;
        QTest::newRow("801") << 801 << 2;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("1200") << 1200 << 2;
        QTest::newRow("1201") << 1201 << 3;
        QTest::newRow("700") << 700 << 1;
    }
    void columnsFollowTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        m_app.resize(width);
        QQuickItem* page = m_app.findItem(QStringLiteral("homePage"));
        QVERIFY(page);
        QTRY_COMPARE(page->property("columns").toInt(), columns);
        // The tiles on the first row stand side by side, the next one below.
        QList<QQuickItem*> tiles;
        QTRY_VERIFY((tiles = m_app.visibleTiles()).size() == 3);
        QCOMPARE(titles(), (QStringList{"Newest card", "Middle card", "Oldest card"}));
        const auto topOf = [](QQuickItem* tile) { return tile->mapToScene({0, 0}).y(); };
        for (int i = 1; i < tiles.size(); ++i) {
            const bool sameRow = qFuzzyCompare(topOf(tiles[i]), topOf(tiles[0]));
            QCOMPARE(sameRow, i < columns);
        }
        QVERIFY(tiles[0]->width() <= width / columns + 1);
        QVERIFY(tiles[0]->width() >= width / columns - 1);
    }

    void newCardIsInsertedWithoutReset() {
        m_app.resize(600);
        MetaCardListModel* model = HomeController::instance().cards();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        m_app.createCards({{"Fresh card", ""}});
        QVERIFY(m_app.waitForCardCount(4));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(reset.size(), 0);
        QTRY_COMPARE(titles().value(0), QStringLiteral("Fresh card"));
        // A card without content shows no content block.
        QQuickItem* fresh = m_app.visibleTiles().first();
        QQuickItem* content = fresh->findChild<QQuickItem*>(QStringLiteral("tileContent"));
        QVERIFY(content);
        QVERIFY(!content->isVisible());
    }

    void tapOnTileOpensTheCardView() {
        m_app.resize(600);
        QList<QQuickItem*> tiles;
        QTRY_VERIFY((tiles = m_app.visibleTiles()).size() >= 3);
        QQuickItem* middle = nullptr;
        for (QQuickItem* tile : tiles) {
            if (tile->property("card").toMap().value("title") == QLatin1String("Middle card"))
                middle = tile;
        }
        QVERIFY(middle);
        m_app.click(middle);
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QQuickItem* screen = nullptr;
        QTRY_VERIFY((screen = m_app.currentScreen()) &&
                    screen->objectName() == QLatin1String("cardViewScreen"));
        QObject* controller = screen->property("controller").value<QObject*>();
        QVERIFY(controller);
        QCOMPARE(controller->property("title").toString(), QStringLiteral("Middle card"));
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void referenceInATileOpensItsCard() {
        m_app.resize(600);
        QQuickItem* middle = nullptr;
        QTRY_VERIFY((middle = tileTitled("Middle card")));
        QQuickItem* content = middle->findChild<QQuickItem*>(QStringLiteral("tileContent"));
        QVERIFY(content && content->isVisible());
        const QPointF onLink = m_app.linkPoint(content);
        QVERIFY(onLink.x() >= 0);
        m_app.click(content, onLink);
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QTRY_COMPARE(m_app.currentScreen()
                         ->property("controller")
                         .value<QObject*>()
                         ->property("title")
                         .toString(),
                     QStringLiteral("Oldest card"));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void tileActionsOpenTheirScreens_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("route");
        QTest::newRow("children") << "childrenAction" << "/card_children";
        QTest::newRow("add child") << "addChildAction" << "/edit_card";
        QTest::newRow("tag chip") << "cardTag" << "/cards_of_tag";
    }
    void tileActionsOpenTheirScreens() {
        QFETCH(QString, action);
        QFETCH(QString, route);
        m_app.resize(600);
        if (!tileTitled("Tagged card")) {
            m_app.createCards({{"Tagged card", "text", {"chiptag"}}});
            QVERIFY(m_app.waitForCardCount(5));
        }
        QQuickItem* tile = nullptr;
        QTRY_VERIFY((tile = tileTitled("Tagged card")));
        QQuickItem* button = itemNamed(tile, action);
        QVERIFY(button && button->isVisible());
        m_app.click(button);
        QTRY_COMPARE(Navigation::instance().currentRoute(), route);
        const QVariant argument = Navigation::instance().argumentsAt(1);
        if (route == QLatin1String("/cards_of_tag"))
            QCOMPARE(argument.toString(), QStringLiteral("chiptag"));
        if (route == QLatin1String("/card_children"))
            QCOMPARE(argument.value<MetaCard>().title(), QStringLiteral("Tagged card"));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void markupInTitlesAndTagsIsShownAsText() {
        m_app.resize(600);
        const QString title = QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:9/x.png\">");
        m_app.createCards({{title, "child text", {"<i>tag</i>"}},
                           {"Child of markup", "", {}, {title}}});
        QQuickItem* tile = nullptr;
        QTRY_VERIFY((tile = tileTitled(title)));
        QQuickItem* child = nullptr;
        QTRY_VERIFY((child = tileTitled("Child of markup")));
        // Every piece that shows a title or a tag draws it as plain text: the
        // width of the literal text, not of rendered markup.
        const QList<QQuickItem*> texts{itemNamed(tile, "tileTitle"),
                                       textIn(itemNamed(tile, "cardTag")),
                                       textIn(itemNamed(child, "cardLink"))};
        for (QQuickItem* text : texts) {
            QVERIFY(text);
            QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        }
        QCOMPARE(texts[1]->property("text").toString(), QStringLiteral("<i>tag</i>"));
    }

private:
    static QQuickItem* textIn(QQuickItem* root) {
        if (!root)
            return nullptr;
        if (root->metaObject()->indexOfProperty("textFormat") >= 0)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = textIn(child))
                return found;
        }
        return nullptr;
    }
    // Delegates of repeaters are found through the visual tree.
    static QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }
    QStringList titles() const {
        QStringList result;
        for (QQuickItem* tile : m_app.visibleTiles())
            result.append(tile->property("card").toMap().value("title").toString());
        return result;
    }
    QQuickItem* tileTitled(const QString& title) const {
        for (QQuickItem* tile : m_app.visibleTiles()) {
            if (tile->property("card").toMap().value("title") == title)
                return tile;
        }
        return nullptr;
    }

    AppHarness m_app;
};

LUMIDEX_APP_TEST_MAIN(TestAppHome)
#include "tst_app_home.moc"
