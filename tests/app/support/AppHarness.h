#pragma once

#include "core/db/MyDatabase.h"
#include "core/model/MetaCard.h"
#include "support/Await.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <source_location>

namespace lumidex::test {

// Points the data and settings folders at a fresh temporary directory; call
// before the QGuiApplication exists.
void useTemporaryHome(QTemporaryDir& dir);

struct NewCard {
    QString title;
    QString content;
    QStringList tags = {};
    QStringList parentTitles = {};
};

// The real application on the temporary home: the start-up sequence, the
// window, and helpers to reach into the QML.
class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    bool start();
    QQuickWindow* window() const { return m_window; }
    QQmlApplicationEngine& engine() { return *m_engine; }
    MyDatabase& database() const;

    // Saves the cards through the core, in order, each one minute newer than
    // the one before; references in the content are resolved by title.
    QList<MetaCard> createCards(const QList<NewCard>& cards);
    // Waits until the home list holds `count` cards.
    bool waitForCardCount(int count, int timeoutMs = 10000);

    // The first visible item named `objectName`. When there is none the
    // current test fails there, naming it, and the result is nullptr: callers
    // that use the item stop on QVERIFY(item); click() ignores nullptr.
    QQuickItem* findItem(const QString& objectName,
                         std::source_location where = std::source_location::current()) const;
    // The same without failing, for checks that an item is absent and for polls.
    QQuickItem* tryFindItem(const QString& objectName) const;
    QList<QQuickItem*> findItems(const QString& objectName) const;
    // The live delegate named `rowName` of the ListView `listName`: the rows
    // of an earlier model wait for their deletion under the same names.
    QQuickItem* listRow(const QString& listName, const QString& rowName) const;
    // The texts of the items named `labelName` in the rows `rowPrefix` + 0, 1, …
    // of the list, up to the first missing row.
    QStringList listRowTexts(const QString& listName, const QString& rowPrefix,
                             const QString& labelName) const;
    // The home page's drawer (a popup, not an item); nullptr after a failure.
    QObject* settingsDrawer(std::source_location where = std::source_location::current()) const;
    // Tiles of the home list that are on screen, top to bottom, left to right.
    QList<QQuickItem*> visibleTiles() const;
    QQuickItem* currentScreen() const;
    // Waits until the navigation stack shows `objectName` with no transition running.
    bool waitForScreen(const QString& objectName, int timeoutMs = 5000);
    void resize(int width, int height = 800);
    // Does nothing on nullptr (the missing item has failed the test already).
    void click(QQuickItem* item, QPointF local = {-1, -1});
    // A point on the first link of a Text or TextEdit, or (-1, -1).
    QPointF linkPoint(QQuickItem* text) const;

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    QDateTime m_nextTime = QDateTime::currentDateTime().addDays(-30);
};

}  // namespace lumidex::test

// A QtTest main that prepares the process the way the application's main does.
#define LUMIDEX_APP_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv) {                                      \
        QTemporaryDir home;                                                \
        lumidex::test::useTemporaryHome(home);                             \
        QGuiApplication app(argc, argv);                                   \
        TestClass test;                                                    \
        return QTest::qExec(&test, argc, argv);                            \
    }
