// Writes N generated cards shaped like real notes (tags, parents and
// references included), then reopens the file and measures the first delivery
// of the card list.
// Usage: bench_store [N] (default 10000). Prints `name value unit` lines.
#include "core/db/MyDatabase.h"
#include "support/CorpusGenerator.h"
#include "support/CorpusWriter.h"
#include "support/CorpusWriter.h"

#include "core/util/ProcessSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace lumidex;

namespace {

// Flushes so each figure reaches a pipe as soon as it is printed.
void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Called before the application object is constructed.
    lumidex::applyProcessDefaults();
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 cards.
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    const QList<MetaCard> cards = bench::CorpusGenerator().generate(n);

    QElapsedTimer timer;
    {
        // This database lives only in its block, so it is closed before the second open reads the
        // file back.
        MyDatabase db(path);
        timer.start();
        // The insert figure includes waiting for the transaction to commit.
        db.transaction([&cards](DbSession& s) {
              bench::writeCorpus(s, cards);
          }).waitForFinished();
        print("insert_cards_ms", timer.nsecsElapsed() / 1e6, "ms");
    }

    {
        MyDatabase db(path);
        QObject receiver;
        qsizetype delivered = -1;
        timer.restart();
        // Watches the card rows table with a query that lists them; the first delivery records the
        // row count and quits the event loop, so `exec` returns right after it.
        WatchSubscription watch = db.watch(
            Table::MetaCardRows, [](DbSession& s) { return s.listMetaCards(); }, &receiver,
            [&](QList<MetaCardRow> rows) {
                delivered = rows.size();
                app.quit();
            });
        // The figure spans the open, the query and the delivery through the event loop.
        app.exec();
        print("open_and_first_list_ms", timer.nsecsElapsed() / 1e6, "ms");
        // A count other than N, or -1 if nothing was delivered, ends the run with status 1.
        if (delivered != n) {
            std::fprintf(stderr, "expected %d cards, got %lld\n", n, qlonglong(delivered));
            return 1;
        }
    }
    // Divides by 1024², so the size is in binary megabytes.
    print("file_size_mb", QFileInfo(path).size() / (1024.0 * 1024.0), "MB");
    print("cards", n, "count");
    return 0;
}
