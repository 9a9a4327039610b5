// Time from process start to the first frame of the home list showing N
// generated cards, and the peak memory: bench_app_startup [N...] (default
// 10000 100000). Each N runs the application in a child process of its own.
#include "app/home/HomeController.h"
#include "app/shell/AppShell.h"
#include "core/db/MyDatabase.h"
#include "support/CorpusGenerator.h"
#include "support/CorpusWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>

using namespace lumidex;

namespace {

// A collection shaped like real notes, where the application looks for it.
void generate(const QString& dataHome, int n) {
    const QList<MetaCard> cards = bench::CorpusGenerator().generate(n);
    MyDatabase db(QDir(dataHome).filePath(QStringLiteral("lumidex/lumidex.db")));
    db.transaction([&cards](DbSession& s) {
          bench::writeCorpus(s, cards);
      }).waitForFinished();
}

// The child: the real start-up, then the first frame after the list arrived.
int runChild(int argc, char** argv, int expected) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    AppShell shell(stopwatch);
    if (!shell.start(engine))
        return 1;
    QQuickWindow* window = shell.window();
    // The first screenful of tiles, then the whole list; each reported at
    // the first frame drawn after it arrived.
    bool paged = false, pageReported = false, listed = false;
    QObject::connect(&HomeController::instance(), &HomeController::firstPageDelivered, window,
                     [&](int count) {
                         paged = count > 0;
                         window->update();
                     });
    QObject::connect(&HomeController::instance(), &HomeController::metaCardsDelivered, window,
                     [&](int count) {
                         if (count == expected) {
                             listed = true;
                             window->update();
                         }
                     });
    // A small list can arrive while the interface is still being set up.
    if (HomeController::instance().cards()->count() == expected) {
        listed = true;
        window->update();
    }
    const auto report = [&](const char* what) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s %lld %ld\n", what, stopwatch.elapsed(), usage.ru_maxrss);
        std::fflush(stdout);
    };
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if ((paged || listed) && !pageReported) {
                pageReported = true;
                report("page_frame");
            }
            if (!listed)
                return;
            report("first_frame");
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QByteArray(argv[2]).toInt());

    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    for (int n : sizes) {
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("data"));
        QElapsedTimer timer;
        timer.start();
        generate(data, n);
        std::printf("# generated %d cards in %lld ms\n", n, timer.elapsed());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.restart();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(n)});
        QByteArray line;
        while (child.waitForReadyRead(120000)) {
            line += child.readAllStandardOutput();
            if (line.contains("first_frame"))
                break;
        }
        const qint64 wall = timer.elapsed();
        child.waitForFinished(30000);
        const QList<QByteArray> fields =
            line.mid(line.indexOf("first_frame")).trimmed().split(' ');
        if (fields.size() < 3) {
            std::printf("# child failed for %d cards\n", n);
            return 1;
        }
        const qsizetype page = line.indexOf("page_frame");
        if (page >= 0) {
            const QList<QByteArray> pageFields = line.mid(page).split('\n').first().split(' ');
            std::printf("app_first_page_frame_in_process_%d %s ms\n", n, pageFields.value(1).constData());
        }
        std::printf("app_first_home_frame_%d %lld ms\n", n, wall);
        std::printf("app_first_home_frame_in_process_%d %s ms\n", n, fields[1].constData());
        std::printf("app_peak_rss_%d %.1f MiB\n", n, fields[2].toDouble() / 1024.0);
    }
    return 0;
}
