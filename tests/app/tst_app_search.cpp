// The search bar in the real application: the delay and the newest-result
// rule, submitting, opening rows with the history, the history panel, the
// keyboard (Ctrl+F, arrows, Enter, Esc) and titles that look like markup.
#include "support/AppHarness.h"

#include "app/search/SearchController.h"
#include "app/search/SearchResultsModel.h"
#include "app/shell/Navigation.h"
#include "core/search/SearchHistory.h"
#include "core/storage/KeyValueStore.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        m_app.createCards({
            {"Alpha one", "first alpha card"},
            {"Beta", "beta body\nsecond line"},
            {"Gamma", "mentions alpha and beta"},
            {"<img src=http://x>", "<b>bold?</b> markup"},
            {"Tagged", "tagged body", {"alphatag"}},
        });
        QVERIFY(m_app.waitForCardCount(5));
    }

    void init() { getStorage().remove(QStringLiteral("search_history")); }

    void cleanup() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        if (QQuickItem* bar = homeBar())
            QMetaObject::invokeMethod(bar, "closeBar");
        QTRY_VERIFY(!homeBar()->property("opened").toBool());
        QTRY_COMPARE(controller(homeBar())->query(), QString());
    }

    void typingSearchesOnceAfterTheDelay() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        const int before = search->searchCount();
        QElapsedTimer sinceLastKey;
        type(QStringLiteral("bet"), 30);
        sinceLastKey.start();
        QVERIFY(search->pending());
        QTRY_VERIFY(search->searchCount() > before);
        QVERIFY2(sinceLastKey.elapsed() >= 240, "the search waits for the delay");
        QTRY_VERIFY(!search->pending());
        QCOMPARE(search->searchCount(), before + 1);
        QCOMPARE(search->results()->query(), QStringLiteral("bet"));
        QCOMPARE(titles(search), (QStringList{"Beta", "Gamma"}));
        QVERIFY(m_app.findItem(QStringLiteral("hitItems")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("searchHistory")));
    }

    // A search overtaken by a newer query never shows its rows, even when
    // it finishes first.
    void onlyTheNewestQueryIsShown() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        QStringList shown;
        QObject listening;
        connect(search, &SearchController::resultShown, &listening,
                [&] { shown.append(search->results()->query()); });
        // The next query is typed while the search of "alpha" runs.
        connect(search, &SearchController::searchStarted, &listening, [&](const QString& query) {
            if (query == QStringLiteral("alpha"))
                search->setQuery(QStringLiteral("gamma"));
        });
        search->setQuery(QStringLiteral("alpha"));
        QTRY_VERIFY(search->results()->query() == QStringLiteral("gamma") && !search->pending());
        QTest::qWait(100);
        QCOMPARE(shown.join(","), QStringLiteral("gamma"));
        QCOMPARE(titles(search), QStringList{"Gamma"});

        // Clearing shows the history at once, whatever was shown before.
        search->setQuery(QString());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("searchHistory")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("hitItems")));
        QCOMPARE(search->results()->count(), 0);
    }

    // Enter within the delay searches the text as it is now and opens its
    // first hit, not the first hit of the query before; it adds no history.
    void submitOpensTheFirstHitOfTheCurrentText() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        type(QStringLiteral("alpha"));
        QTRY_VERIFY(!search->pending() && search->results()->query() == "alpha");
        QCOMPARE(titles(search).first(), QStringLiteral("#alphatag"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(m_app.window(), Qt::Key_Backspace);
        type(QStringLiteral("beta"));
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QCOMPARE(openedTitle(), QStringLiteral("Beta"));
        QVERIFY(SearchHistory::get().isEmpty());
    }

    void submitWithATagFirstOpensTheTag() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        type(QStringLiteral("alphat"));
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/cards_of_tag"));
        QCOMPARE(Navigation::instance().argumentsAt(1).toString(), QStringLiteral("alphatag"));
        Q_UNUSED(bar);
    }

    void tappingARowRecordsTheQueryThenOpens() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        type(QStringLiteral("gamma "));
        QTRY_VERIFY(!search->pending() && search->results()->count() == 1);
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = m_app.tryFindItem(QStringLiteral("cardSearchItem"))));
        m_app.click(row);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QCOMPARE(openedTitle(), QStringLiteral("Gamma"));
        // Stored trimmed.
        QCOMPARE(SearchHistory::get(), QStringList{"gamma"});
    }

    void arrowsChooseTheRowThatEnterOpens() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        type(QStringLiteral("alpha"));
        QTRY_VERIFY(!search->pending() && search->results()->query() == "alpha");
        // The tag, then "Alpha one", then "Gamma".
        QCOMPARE(search->results()->count(), 3);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QTest::keyClick(m_app.window(), Qt::Key_Up);
        QCOMPARE(bar->property("highlightedIndex").toInt(), 1);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QCOMPARE(openedTitle(), QStringLiteral("Alpha one"));
        QCOMPARE(SearchHistory::get(), QStringList{"alpha"});
    }

    void historyEntriesSearchAgainAndDelete() {
        SearchHistory::add(QStringLiteral("beta"));
        SearchHistory::add(QStringLiteral("alpha"));
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        QList<QQuickItem*> entries;
        QTRY_COMPARE(search->history().size(), 2);
        QTRY_COMPARE((entries = m_app.findItems(QStringLiteral("historyEntry"))).size(), 2);
        QCOMPARE(entryTexts(), (QStringList{"alpha", "beta"}));

        m_app.click(entries.at(1), {20, entries.at(1)->height() / 2});
        QTRY_COMPARE(search->query(), QStringLiteral("beta"));
        QTRY_VERIFY(!search->pending() && search->results()->query() == "beta");
        QVERIFY(m_app.findItem(QStringLiteral("hitItems")));

        // Emptying the query brings the history back, read afresh.
        m_app.click(m_app.findItem(QStringLiteral("searchClearButton")));
        QTRY_COMPARE(m_app.findItems(QStringLiteral("historyEntry")).size(), 2);
        m_app.click(m_app.findItems(QStringLiteral("historyDelete")).first());
        QTRY_COMPARE(entryTexts(), QStringList{"beta"});
        QCOMPARE(SearchHistory::get(), QStringList{"beta"});
        QCOMPARE(search->query(), QString());
    }

    void escClosesTheBarBeforeLeavingTheScreen() {
        Navigation::instance().toSearchScreen(QStringLiteral("beta"));
        QVERIFY(m_app.waitForScreen(QStringLiteral("searchScreen")));
        QQuickItem* bar = m_app.currentScreen()->property("searchBar").value<QQuickItem*>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("opened").toBool());
        QTRY_VERIFY(!controller(bar)->pending() && controller(bar)->results()->count() == 2);

        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->property("opened").toBool());
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/search"));
        QTRY_COMPARE(controller(bar)->query(), QString()); // cleared once closed
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void blankInitialQueryShowsTheHistory() {
        SearchHistory::add(QStringLiteral("gamma"));
        Navigation::instance().toSearchScreen(QStringLiteral("   "));
        QVERIFY(m_app.waitForScreen(QStringLiteral("searchScreen")));
        QQuickItem* bar = m_app.currentScreen()->property("searchBar").value<QQuickItem*>();
        QTRY_VERIFY(bar->property("opened").toBool());
        QCOMPARE(controller(bar)->query(), QString());
        QTRY_COMPARE(entryTexts(), QStringList{"gamma"});
    }

    void ctrlFOpensTheHomeBarAndTheMenuButtonClosesIt() {
        QQuickItem* bar = homeBar();
        QVERIFY(!bar->property("opened").toBool());
        QTest::keyClick(m_app.window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(bar->property("opened").toBool());
        QQuickItem* field = m_app.findItem(QStringLiteral("searchField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        type(QStringLiteral("x"));
        QTRY_COMPARE(controller(bar)->query(), QStringLiteral("x"));

        // While open, the menu button is a back arrow that closes the bar.
        m_app.click(m_app.findItem(QStringLiteral("drawerButton")));
        QTRY_VERIFY(!bar->property("opened").toBool());
        QTest::qWait(50);
        QObject* drawer = m_app.settingsDrawer();
        QVERIFY(drawer);
        QVERIFY(!drawer->property("opened").toBool());

        // Ctrl+K too; Esc closes it and leaves the home screen where it is.
        QTest::keyClick(m_app.window(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(bar->property("opened").toBool());
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->property("opened").toBool());
        QCOMPARE(Navigation::instance().depth(), 1);
    }

    void tappingBesideTheOpenBarClosesIt() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        QTest::mouseClick(m_app.window(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(m_app.window()->width() / 2, m_app.window()->height() - 150));
        QTRY_VERIFY(!bar->property("opened").toBool());
        QCOMPARE(Navigation::instance().depth(), 1);
    }

    void markupInTitlesIsShownAsText() {
        QQuickItem* bar = openHomeBar();
        QVERIFY(bar);
        SearchController* search = controller(bar);
        type(QStringLiteral("img"));
        QTRY_VERIFY(!search->pending() && search->results()->query() == "img");
        QQuickItem* title = nullptr;
        QTRY_VERIFY((title = m_app.tryFindItem(QStringLiteral("hitTitle"))));
        const QString text = title->property("text").toString();
        QVERIFY2(!text.contains(QStringLiteral("<img")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("&lt;")));
        // Drawn as the characters of the title, not as an (empty) image.
        QVERIFY(title->property("contentWidth").toReal() > 60);
        QQuickItem* content = m_app.findItem(QStringLiteral("hitContent"));
        QVERIFY(content);
        QVERIFY(!content->property("text").toString().contains(QStringLiteral("<b>")));
    }

    // Out of the UI: the styled text of a row is its escaped pieces.
    void styledTextEscapesEveryPiece() {
        const QString text = SearchResultsModel::toStyledText({{SegmentKind::plain, "a<b>  &"},
                                                               {SegmentKind::hit, "<i>"},
                                                               {SegmentKind::plain, "\n"}},
                                                              QColor("#ff0000"), QColor("#00ff00"));
        QCOMPARE(text, QStringLiteral("a&lt;b&gt; &nbsp;&amp;<font color=\"#ff0000\">&lt;i&gt;"
                                      "</font><br>"));
    }

private:
    void type(const QString& text, int delayMs = -1) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1(), Qt::NoModifier, delayMs);
    }
    QQuickItem* homeBar() const {
        QQuickItem* home = m_app.findItem(QStringLiteral("homePage"));
        return home ? home->property("searchBar").value<QQuickItem*>() : nullptr;
    }
    static SearchController* controller(QQuickItem* bar) {
        return bar->property("controller").value<SearchController*>();
    }
    QQuickItem* openHomeBar() {
        QQuickItem* bar = homeBar();
        m_app.click(m_app.findItem(QStringLiteral("searchBarBox")));
        QQuickItem* field = m_app.findItem(QStringLiteral("searchField"));
        if (!bar || !field)
            return nullptr;
        const bool ready = QTest::qWaitFor(
            [&] { return bar->property("opened").toBool() && field->hasActiveFocus(); }, 5000);
        return ready ? bar : nullptr;
    }
    static QStringList titles(SearchController* search) {
        QStringList result;
        for (const SearchItem& item : search->results()->items())
            result.append(item.card ? item.card->title() : QStringLiteral("#") + *item.tag);
        return result;
    }
    QString openedTitle() const {
        QQuickItem* screen = m_app.currentScreen();
        QObject* c = screen ? screen->property("controller").value<QObject*>() : nullptr;
        return c ? c->property("title").toString() : QString();
    }
    QStringList entryTexts() const {
        QStringList texts;
        for (QQuickItem* text : m_app.findItems(QStringLiteral("historyText")))
            texts.append(text->property("text").toString());
        return texts;
    }

    AppHarness m_app;
};

LUMIDEX_APP_TEST_MAIN(TestAppSearch)
#include "tst_app_search.moc"
