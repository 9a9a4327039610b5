// Frame times while the card lists scroll, on the collection in
// $XDG_DATA_HOME/lumidex/lumidex.db (write one with corpus_db):
//   bench_app_scroll [WIDTH] [HEIGHT]
// Each frame moves the list by one step, as a fast fling does, and the time
// from one frame to the next is recorded: the work of building tiles that
// come into view is inside it. Run under a real display (Xvfb) with the
// basic render loop, so that frames are drawn on the interface thread.
// Prints `name value unit` lines.
#include "app/home/HomeController.h"
#include "app/shell/AppShell.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

void print(const QByteArray& name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Scrolls `flickable` down by `step` each frame for `frames` frames and
// prints the distribution of frame intervals under `name`.
void scrollAndMeasure(QQuickWindow* window, QQuickItem* flickable, const QByteArray& name,
                      int frames, double step) {
    QList<double> intervals;
    // The part spent moving the list: placing and building the tiles that come into view.
    QList<double> moves;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    QEventLoop loop;
    const auto connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                intervals.append(double(now - last) / 1e6);
            last = now;
            if (intervals.size() >= frames) {
                loop.quit();
                return;
            }
            const qint64 before = clock.nsecsElapsed();
            flickable->setProperty("contentY", flickable->property("contentY").toDouble() + step);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            moves.append(double(clock.nsecsElapsed() - before) / 1e6);
            window->update();
        },
        Qt::QueuedConnection);
    window->update();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    const auto report = [&name](QList<double> values, const QByteArray& what) {
        if (values.isEmpty())
            return;
        std::sort(values.begin(), values.end());
        const auto at = [&](double q) {
            return values[qMin(values.size() - 1, qsizetype(q * double(values.size())))];
        };
        print(name + what + "_p50", at(0.5), "ms");
        print(name + what + "_p95", at(0.95), "ms");
        print(name + what + "_max", values.last(), "ms");
    };
    report(intervals, "_frame");
    report(moves, "_move");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QSG_RENDER_LOOP", "basic");
    QElapsedTimer stopwatch;
    stopwatch.start();
    AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    const int width = argc > 1 ? QByteArray(argv[1]).toInt() : 1300;
    const int height = argc > 2 ? QByteArray(argv[2]).toInt() : 900;
    QQmlApplicationEngine engine;
    AppShell shell(stopwatch);
    if (!shell.start(engine))
        return 1;
    QQuickWindow* window = shell.window();
    window->resize(width, height);
    QEventLoop loaded;
    if (!HomeController::instance().loaded()) {
        QObject::connect(&HomeController::instance(), &HomeController::loadedChanged, &loaded,
                         &QEventLoop::quit);
        loaded.exec();
    }
    std::printf("# %d cards, window %dx%d, loaded after %lld ms\n",
                HomeController::instance().cards()->count(), width, height, stopwatch.elapsed());
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    QQuickItem* root = window->contentItem();
    const auto listIn = [&](const QString& page, const QString& list) -> QQuickItem* {
        QQuickItem* pageItem = findItem(root, page);
        QQuickItem* grid = pageItem ? findItem(pageItem, list) : nullptr;
        return grid ? grid->property("view").value<QQuickItem*>() : nullptr;
    };
    if (QQuickItem* home = listIn(QStringLiteral("homePage"), QStringLiteral("flexGridView"))) {
        scrollAndMeasure(window, home, "home_scroll", 600, 40);
        // A jump far down the list, as dragging the scroll bar does.
        home->setProperty("contentY", home->property("contentHeight").toDouble() / 2);
        scrollAndMeasure(window, home, "home_after_jump", 300, 40);
    }
    if (QQuickItem* layout = findItem(root, QStringLiteral("layout"))) {
        layout->setProperty("currentIndex", 1);
        settle();
        const QString surfing = QStringLiteral("cardWaterfallScreen");
        QObject* controller = findItem(root, surfing)->property("controller").value<QObject*>();
        controller->setProperty("showCardDetail", false);
        settle();
        if (QQuickItem* titles = listIn(surfing, QStringLiteral("titleCardList")))
            scrollAndMeasure(window, titles, "surfing_titles_scroll", 600, 40);
        controller->setProperty("showCardDetail", true);
        settle();
        if (QQuickItem* tiles = listIn(surfing, QStringLiteral("detailCardList")))
            scrollAndMeasure(window, tiles, "surfing_tiles_scroll", 600, 40);
    }
    return 0;
}
