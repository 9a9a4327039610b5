// Card store figures over N generated cards shaped like real notes:
// bench_cards [N] (default 1000).
// Prints `name value unit` lines.
#include "core/db/MyDatabase.h"
#include "core/editing/SaveCard.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/search/Search.h"
#include "core/storage/KeyValueStore.h"
#include "support/CorpusGenerator.h"
#include "support/CorpusWriter.h"
#include "support/QueryWords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

// Flushes after each line so a reader of a pipe sees each figure as soon as it is measured.
void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Blocks the calling thread until the future is done; the work runs elsewhere, so the event loop
// does not have to spin.
template <class T>
T await(QFuture<T> future) {
    // Results come from other threads; no event loop needed.
    future.waitForFinished();
    // `QFuture<void>` has no result, so the discarded branch keeps the template valid for void
    // futures.
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Takes the list by value so sorting leaves the caller's list alone; for an even count it returns
// the upper middle, for example the third smallest of four. The list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the Linux peak resident set size in kB; a line such as "VmHWM:   52340 kB" loses its
// label, is trimmed and split on blanks, giving 52340. Returns -1 if the file cannot be read or
// the line is missing.
qint64 peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A collection shaped like real notes, written as the application writes cards.
void generate(MyDatabase& db, const QList<MetaCard>& cards) {
    // Writes every card in one transaction and waits for it, so the file is complete before this
    // database object is closed.
    db.transaction([&cards](DbSession& s) {
          bench::writeCorpus(s, cards);
      }).waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from `toInt`.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    KeyValueStore store(dir.filePath(QStringLiteral("store.conf")));
    bench::CorpusGenerator generator;
    QString commonWord, frequentWord, rareWord;
    {
        QElapsedTimer timer;
        timer.start();
        // The cards and the writing database live only in this block, so they are released before
        // the measured database opens; only the three query words outlive it.
        const QList<MetaCard> cards = generator.generate(n);
        MyDatabase db(path);
        generate(db, cards);
        std::printf("# generated %d cards in %lld ms\n", n, timer.elapsed());
        // The hit rates of the queries real searches time: a common word in
        // about 2 % of the cards, a rare one in under 0.1 %.
        const QStringList& words = generator.vocabulary();
        commonWord = bench::wordHittingShare(cards, words, 0.02);
        // A word in about 10 % of the cards, used only as the second word of the multi-word query.
        frequentWord = bench::wordHittingShare(cards, words, 0.1);
        rareWord = bench::wordHittingShare(cards, words, 0.0005);
    }

    // A fresh open of the same file, so the first list below is read from disk.
    MyDatabase db(path);
    MetaCardRepository repo(db, store);
    QObject receiver;
    MetaCardList latest;
    int deliveries = 0;
    QElapsedTimer timer;
    timer.start();
    // The callback runs through the receiver's event loop; it keeps the newest list and counts
    // deliveries so the loops below can tell when a new list has arrived.
    WatchSubscription sub = repo.watchListAllMetaCards(&receiver, [&](MetaCardList list) {
        latest = std::move(list);
        ++deliveries;
    });
    // The first figure covers opening the repository, reading every card and delivering the list.
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    print("first_full_list", double(timer.nsecsElapsed()) / 1e6, "ms");
    // kB to MiB; an unreadable status file prints a negative value.
    print("peak_memory", double(peakRssKb()) / 1024.0, "MiB");
    print("cards_in_list", double(latest.size()), "cards");

    QList<double> saves;
    QList<double> commits;
    // Up to five existing cards whose titles the saved cards reference, so each save adds a link
    // to a known card and one to an unknown title.
    const QList<MetaCard> parents = latest.cards().mid(0, 5);
    for (int i = 0; i < 50; ++i) {
        const int before = deliveries;
        MetaCard card(MetaCard::Init{
            .title = QStringLiteral("bench save %1").arg(i),
            .content = QStringLiteral("saved text with [[%1]] and [[new ref %2]]")
                           .arg(parents[i % parents.size()].title())
                           .arg(i),
            .tags = {QStringLiteral("tag1"), QStringLiteral("fresh")}});
        timer.restart();
        // Covers only the commit, until the future finishes.
        const MetaCard saved = await(saveCard(db, {card, {}, {}}));
        commits.append(double(timer.nsecsElapsed()) / 1e6);
        // Waits for a delivery after the save whose first card is the saved one, so the save
        // figure includes the list refresh that follows the commit.
        while (deliveries == before || latest.at(0).id() != saved.id())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        saves.append(double(timer.nsecsElapsed()) / 1e6);
    }
    print("save_to_fresh_list_median", median(saves), "ms");
    print("save_commit_only_median", median(commits), "ms");

    // Five runs per query, reporting the median; the hit count printed is the one from the last
    // run.
    auto timeSearch = [&](const char* name, const QString& query) {
        QList<double> runs;
        qsizetype found = 0;
        for (int i = 0; i < 5; ++i) {
            timer.restart();
            found = await(searchCards(db, query, latest)).size();
            runs.append(double(timer.nsecsElapsed()) / 1e6);
        }
        print(name, median(runs), "ms");
        std::printf("# %s \"%s\" found %lld cards\n", name, qPrintable(query), qlonglong(found));
    };
    timeSearch("search_one_word_common_ms", commonWord);
    timeSearch("search_one_word_rare_ms", rareWord);
    timeSearch("search_multi_word_ms", commonWord + QLatin1Char(' ') + frequentWord);

    QList<double> retrieves;
    for (int i = 0; i < 200; ++i) {
        // Stepping by 7919 spreads the lookups over the list: with 1000 cards, i = 1 reads index
        // 919 and i = 2 reads index 838.
        const QString id = latest.at((i * 7919) % latest.size()).id();
        timer.restart();
        const std::optional<MetaCard> card = await(repo.retrieveMetaCardById(id));
        // Microseconds, since a single lookup is far below a millisecond.
        retrieves.append(double(timer.nsecsElapsed()) / 1e3);
        // A missing card ends the run with status 1, so a failed lookup never passes as a fast
        // one.
        if (!card)
            return 1;
    }
    print("retrieve_meta_card_by_id_median", median(retrieves), "us");
    return 0;
}
