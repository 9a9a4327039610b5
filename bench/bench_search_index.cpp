// The shared list and the search index over a collection database:
// bench_search_index DB_PATH. Reads the list full and lean, builds the index,
// times the query kinds of a real collection, and a save followed by the
// refresh of the list and the index, as the database thread runs them.
#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardListRefresh.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/search/CardSearchIndex.h"
#include "core/search/HitSegments.h"
#include "core/search/Search.h"
#include "core/search/SearchIndexSlot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Resident memory of this process, from the kernel.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

template <class F> double medianMs(int runs, F body) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The word of the collection whose share of cards is nearest `share`.
QString wordWithShare(const CardSearchIndex& index, const QStringList& candidates, double share,
                      qsizetype cards) {
    QString best;
    double bestDistance = 1e9;
    for (const QString& word : candidates) {
        const double found = double(index.match({word}).size()) / double(cards);
        const double distance = std::abs(found - share) / share;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = word;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: bench_search_index DB_PATH (an existing collection)\n");
        return 2;
    }
    // A copy: the benchmark saves cards.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "bench_search_index: cannot copy the database\n");
        return 1;
    }
    MyDatabase db(path);
    db.barrier().waitForFinished();

    auto slot = std::make_shared<SearchIndexSlot>();
    auto refresh = std::make_shared<MetaCardListRefresh>(MetaCardListRefresh::Options{
        MetaCardRepository::kListContentCap, slot,
        [](std::function<void(DbSession&)>) { /* built below, timed on its own */ }});
    const double beforeLean = residentMb();
    QElapsedTimer timer;
    timer.start();
    const MetaCardList lean = db.run([refresh](DbSession& s) {
                                    s.takeCommittedChanges();
                                    return refresh->next(s, {});
                                }).result();
    print("list_lean_read", double(timer.elapsed()), "ms");
    print("list_lean_memory", residentMb() - beforeLean, "MB");
    const qsizetype cards = lean.size();
    print("cards", double(cards), "count");

    const double beforeIndex = residentMb();
    timer.restart();
    db.run([slot](DbSession& s) { slot->setIndex(CardSearchIndex::build(s)); }).waitForFinished();
    print("index_build", double(timer.elapsed()), "ms");
    const auto index = slot->current().index;
    print("index_memory", residentMb() - beforeIndex, "MB");
    print("index_bytes", double(index->byteSize()) / 1048576.0, "MB");

    // Query words picked from the collection by how many cards they hit.
    QStringList candidates;
    for (const MetaCard& card : lean) {
        for (const QString& word :
             card.content().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (word.size() >= 4 && word.size() <= 10 && word.front().isLetter() &&
                word.back().isLetter())
                candidates.append(word.toLower());
        }
        if (candidates.size() > 3000)
            break;
    }
    candidates.removeDuplicates();
    const QString common = wordWithShare(*index, candidates, 0.02, cards);
    const QString rare = wordWithShare(*index, candidates, 0.0005, cards);
    const QList<std::pair<const char*, QString>> queries = {
        {"common", common},
        {"rare", rare},
        {"none", QStringLiteral("zqxjkvw")},
        {"chinese", QStringLiteral("内存")},
        {"two_words", common + QLatin1Char(' ') + rare.left(3)},
    };
    for (const auto& [kind, query] : queries) {
        const qsizetype hits = db.run([slot, query](DbSession& s) {
                                     return searchCards(s, *slot, query, {}).size();
                                 }).result();
        std::printf("# %s query \"%s\": %lld cards\n", kind, qPrintable(query), qint64(hits));
        const double ms = medianMs(5, [&] {
            db.run([slot, query](DbSession& s) {
                  return searchCards(s, *slot, query, {});
              }).waitForFinished();
        });
        print(qPrintable(QStringLiteral("search_%1").arg(QLatin1String(kind))), ms, "ms");
        // Where the time goes: the scan of the index alone.
        const QStringList words = query.split(QLatin1Char(' '));
        const double scanMs = medianMs(5, [&] { index->match(words); });
        print(qPrintable(QStringLiteral("search_%1_index_scan").arg(QLatin1String(kind))), scanMs,
              "ms");
    }

    // A save, then the refresh that patches the list and the index: what the
    // database thread does before every list is fresh.
    const MetaCard edited = lean.at(cards / 2);
    const double saveMs = medianMs(5, [&] {
        db.run([refresh, id = edited.id()](DbSession& s) {
              MetaCard card = *MetaCardRepository::retrieveMetaCardById(s, id);
              card.setContent(card.content() + QStringLiteral(" edited"));
              s.transaction([&] { MetaCardRepository::createOrUpdateMetaCard(s, card); });
              refresh->next(s, s.takeCommittedChanges());
          }).waitForFinished();
    });
    print("save_to_fresh_list_and_index", saveMs, "ms");
    const double patchMs = medianMs(5, [&] {
        db.run([slot, id = edited.id()](DbSession& s) {
              slot->setIndex(slot->current().index->patched(s, {id}));
          }).waitForFinished();
    });
    print("index_patch", patchMs, "ms");
    print("resident_list_and_index", residentMb(), "MB");

    // For comparison: the list as it was, with every content whole.
    const double baseMb = residentMb();
    timer.restart();
    MetaCardList full =
        db.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); }).result();
    print("list_full_read", double(timer.elapsed()), "ms");
    print("list_full_memory", residentMb() - baseMb, "MB");
    full = MetaCardList();

    return 0;
}
