#include "AppHarness.h"

#include "app/shell/AppShell.h"
#include "app/home/HomeController.h"
#include "app/shell/Navigation.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QDir>
#include <QQmlError>
#include <QQuickStyle>

#include <algorithm>

namespace lumidex::test {

void useTemporaryHome(QTemporaryDir& dir) {
    qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(dir.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(dir.path()).filePath(QStringLiteral("cache")).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    AppShell::prepareProcess();
}

AppHarness::AppHarness() : m_engine(std::make_unique<QQmlApplicationEngine>()) {
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            qWarning("%s", qPrintable(error.toString()));
    });
}

AppHarness::~AppHarness() = default;

bool AppHarness::start() {
    QElapsedTimer stopwatch;
    stopwatch.start();
    AppShell shell(stopwatch);
    if (!shell.start(*m_engine))
        return false;
    m_window = shell.window();
    return QTest::qWaitForWindowExposed(m_window);
}

MyDatabase& AppHarness::database() const { return ServiceRegistry::instance().find<MyDatabase>(); }

QList<MetaCard> AppHarness::createCards(const QList<NewCard>& cards) {
    QList<MetaCard> saved;
    for (const NewCard& wanted : cards) {
        const QDateTime time = m_nextTime;
        m_nextTime = m_nextTime.addSecs(60);
        saved.append(await(database().transaction([wanted, time](DbSession& s) {
            MetaCard card(MetaCard::Init{.title = wanted.title, .content = wanted.content,
                                         .createdAt = time, .tags = wanted.tags});
            card.setFrom(MetaCardRepository::listMetaCardsByTitles(s, wanted.parentTitles));
            card.setReferences(MetaCardRepository::listMetaCardsByTitles(s, card.referenceTitles()));
            MetaCardRepository::createOrUpdateMetaCard(s, card);
            s.updateMetaCardRowUpdatedAt(card.id(), time);
            return *MetaCardRepository::retrieveMetaCardById(s, card.id());
        })));
    }
    return saved;
}

bool AppHarness::waitForCardCount(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (HomeController::instance().cards()->count() == count)
            return true;
        QTest::qWait(20);
    }
    return false;
}

QQuickItem* AppHarness::findItem(const QString& objectName, std::source_location where) const {
    QQuickItem* item = tryFindItem(objectName);
    if (!item) {
        const QString message = QStringLiteral("no visible item named \"%1\"").arg(objectName);
        QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
    }
    return item;
}

QQuickItem* AppHarness::tryFindItem(const QString& objectName) const {
    const auto items = findItems(objectName);
    return items.isEmpty() ? nullptr : items.first();
}

QQuickItem* AppHarness::listRow(const QString& listName, const QString& rowName) const {
    QQuickItem* list = tryFindItem(listName);
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem* item : content->childItems()) {
        if (item->objectName() == rowName && item->isVisible())
            return item;
    }
    return nullptr;
}

QStringList AppHarness::listRowTexts(const QString& listName, const QString& rowPrefix,
                                     const QString& labelName) const {
    QStringList texts;
    for (int i = 0;; ++i) {
        QQuickItem* row = listRow(listName, rowPrefix + QString::number(i));
        QQuickItem* label = row ? row->findChild<QQuickItem*>(labelName) : nullptr;
        if (!label)
            return texts;
        texts.append(label->property("text").toString());
    }
}

QObject* AppHarness::settingsDrawer(std::source_location where) const {
    QQuickItem* page = findItem(QStringLiteral("homePage"), where);
    return page ? page->property("settingsDrawer").value<QObject*>() : nullptr;
}

QList<QQuickItem*> AppHarness::findItems(const QString& objectName) const {
    QList<QQuickItem*> found;
    if (!m_window)
        return found;
    // The visual tree: QML items are not always QObject children of their parents.
    QList<QQuickItem*> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName)
            found.append(item);
        pending += item->childItems();
    }
    return found;
}

QList<QQuickItem*> AppHarness::visibleTiles() const {
    QList<QQuickItem*> tiles;
    const QRectF screen(QPointF(0, 0), m_window->size());
    for (QQuickItem* tile : findItems(QStringLiteral("cardTile"))) {
        const QRectF box = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
        if (tile->property("cardId").toString().isEmpty() || !screen.intersects(box))
            continue;
        // Tiles on a screen below the top one are hidden by it.
        QQuickItem* screenItem = tile;
        while (screenItem && screenItem->objectName() != QLatin1String("layout"))
            screenItem = screenItem->parentItem();
        if (!screenItem || !screenItem->isVisible())
            continue;
        tiles.append(tile);
    }
    std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
        return qFuzzyCompare(pa.y(), pb.y()) ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return tiles;
}

QQuickItem* AppHarness::currentScreen() const {
    QQuickItem* stack = tryFindItem(QStringLiteral("navigationStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
}

bool AppHarness::waitForScreen(const QString& objectName, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QQuickItem* stack = tryFindItem(QStringLiteral("navigationStack"));
        QQuickItem* screen = currentScreen();
        if (stack && screen && screen->objectName() == objectName &&
            !stack->property("busy").toBool())
            return true;
        QTest::qWait(20);
    }
    return false;
}

void AppHarness::resize(int width, int height) {
    m_window->resize(width, height);
    QTRY_COMPARE(m_window->width(), width);
    QTest::qWait(50);
}

void AppHarness::click(QQuickItem* item, QPointF local) {
    if (!item) {
        // A missing item found by findItem() has failed the test already.
        if (!QTest::currentTestFailed())
            QTest::qFail("click on a missing item", __FILE__, __LINE__);
        return;
    }
    if (local.x() < 0)
        local = QPointF(item->width() / 2, qMin(item->height() / 2, 20.0));
    const QPoint at = item->mapToScene(local).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace lumidex::test

namespace lumidex::test {

QPointF AppHarness::linkPoint(QQuickItem* text) const {
    for (qreal y = 4; y < text->height(); y += 6) {
        for (qreal x = 2; x < text->width(); x += 3) {
            QString link;
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                      Q_ARG(qreal, y));
            if (!link.isEmpty())
                return {x + 2, y};
        }
    }
    return {-1, -1};
}

}  // namespace lumidex::test
