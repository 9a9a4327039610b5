// Time from the last keystroke to the shown result of the search bar's
// controller over a generated collection:
//   bench_app_search [N | PATH] [NAME=QUERY...]
// (default 100000; a PATH names an existing database to search). The queries
// default to words of the generated collection with the hit rates of real
// searches: a common word in about 2 % of the cards, a rare one in under
// 0.1 %, none, a Chinese word, two words. Prints
// `name value unit` lines; the bar's 250 ms delay is included in *_total and
// left out of *_search. Rendering the rows is not timed here, only the
// highlighting of the first screenful that building them asks for.
#include "app/search/SearchController.h"
#include "app/shell/GlobalState.h"
#include "core/search/SearchIndexSlot.h"
#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/storage/KeyValueStore.h"
#include "support/CorpusGenerator.h"
#include "support/CorpusWriter.h"
#include "support/CorpusWriter.h"
#include "support/QueryWords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

void print(const QByteArray& name, double value, const char* unit) {
    std::printf("%s %.1f %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray arg = argc > 1 ? QByteArray(argv[1]) : QByteArray("100000");
    QTemporaryDir dir;
    QString path = QString::fromLocal8Bit(arg);
    QList<std::pair<QByteArray, QString>> queries;
    for (int i = 2; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::fprintf(stderr, "usage: bench_app_search [N | PATH] [NAME=QUERY...]\n");
            return 2;
        }
        queries.append({given.left(equals).toUtf8(), given.mid(equals + 1)});
    }
    bench::CorpusGenerator generator;
    const QStringList& words = generator.vocabulary();
    if (!QFile::exists(path)) {
        const int count = arg.toInt();
        path = dir.filePath(QStringLiteral("bench.db"));
        const QList<MetaCard> cards = generator.generate(count);
        MyDatabase db(path);
        db.transaction([&cards](DbSession& s) {
              bench::writeCorpus(s, cards);
          }).waitForFinished();
        if (queries.isEmpty()) {
            const QString common = bench::wordHittingShare(cards, words, 0.02);
            queries = {
                {"common_word", common},
                {"rare_word", bench::wordHittingShare(cards, words, 0.0005)},
                {"no_hit", QStringLiteral("qqxzv")},
                {"chinese", QStringLiteral("内存")},
                {"two_words",
                 common + QLatin1Char(' ') + bench::wordHittingShare(cards, words, 0.1)},
            };
        }
    }
    if (queries.isEmpty()) {
        queries = {
            {"common_word", words.value(0)},
            {"mid_word", words.value(words.size() / 2)},
            {"rare_word", words.value(words.size() - 1)},
            {"chinese", QStringLiteral("内存")},
            {"no_hit", QStringLiteral("qqxzv")},
            {"two_words", words.value(0) + QLatin1Char(' ') + words.value(1)},
        };
    }

    MyDatabase db(path);
    KeyValueStore store(dir.filePath(QStringLiteral("store.conf")));
    MetaCardRepository repo(db, store);
    QObject receiver;
    bool loaded = false;
    WatchSubscription sub = repo.watchSharedCardList(&receiver, [&](MetaCardList list) {
        GlobalState::instance().setMetaCards(std::move(list));
        loaded = true;
    });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    print("cards", double(GlobalState::metaCards().size()), "cards");
    // Searches are timed on the index, as the application runs them once it
    // is built after the first list.
    QElapsedTimer indexTimer;
    indexTimer.start();
    while (!db.searchIndexSlot()->current().index)
        QThread::msleep(5);
    print("index_ready_after_list", double(indexTimer.elapsed()), "ms");

    SearchController controller(db);
    for (const auto& [name, query] : queries) {
        QList<double> totals, searches;
        int rows = 0;
        double highlightMs = 0;
        for (int run = 0; run < 5; ++run) {
            controller.setQuery(QString());
            QElapsedTimer timer;
            bool shown = false;
            double startedAt = 0;
            QObject scope;
            QObject::connect(&controller, &SearchController::searchStarted, &scope,
                             [&] { startedAt = double(timer.nsecsElapsed()) / 1e6; });
            QObject::connect(&controller, &SearchController::resultShown, &scope,
                             [&] { shown = true; });
            timer.start();
            controller.setQuery(query); // the last keystroke
            while (!shown)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double total = double(timer.nsecsElapsed()) / 1e6;
            totals.append(total);
            searches.append(total - startedAt);
            SearchResultsModel* model = controller.results();
            rows = model->count();
            // The first screenful of rows: title and content highlights.
            timer.restart();
            for (int row = 0; row < std::min(rows, 15); ++row) {
                const QModelIndex index = model->index(row);
                model->data(index, SearchResultsModel::TitleTextRole);
                model->data(index, SearchResultsModel::ContentTextRole);
                model->data(index, SearchResultsModel::ContentMultiLineRole);
            }
            highlightMs = double(timer.nsecsElapsed()) / 1e6;
        }
        print("search_" + name + "_total", median(totals), "ms");
        print("search_" + name + "_search", median(searches), "ms");
        print("search_" + name + "_first_rows_highlight", highlightMs, "ms");
        std::printf("# %s: query \"%s\", %d rows\n", name.constData(), qPrintable(query), rows);
    }
    return 0;
}
