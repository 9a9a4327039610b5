// Markdown export of N generated cards: bench_export [N] (default 100000).
// Prints `name value unit` lines.
#include "core/backup/MarkdownExporter.h"
#include "core/repositories/MetaCardList.h"
#include "support/CorpusGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

// Takes a byte array so that names built at run time, such as the one carrying N, can be printed.
void print(const QByteArray& name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

// Sorts a copy and returns the upper middle value; with three runs this is the second fastest. The
// list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Peak resident set size in kB from the VmHWM line, or -1 when the file or the line is missing.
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

// Decimal megabytes for sizes on disk and of content, while memory is reported in MiB.
constexpr double kMB = 1e6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 cards.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    // Three timed exports, so the median is the middle one.
    const int runs = 3;

    QElapsedTimer timer;
    timer.start();
    // Generation is timed on its own, so the export figures exclude it.
    const MetaCardList cards(bench::CorpusGenerator().generate(n));
    std::printf("# generated %d cards in %lld ms\n", n, timer.elapsed());
    // Prints the shape of the collection so figures from different runs can be compared against
    // the corpus they came from.
    const bench::CorpusFigures corpus = bench::measureCorpus(cards.cards());
    std::printf("# corpus: median %lld B, largest %lld B, %lld Chinese cards, %.2f tags (%lld "
                "distinct), %.2f parents, %.2f references per card, %lld repeated titles\n",
                qlonglong(corpus.medianContentBytes), qlonglong(corpus.largestContentBytes),
                qlonglong(corpus.chineseCards), corpus.tagsPerCard, qlonglong(corpus.distinctTags),
                corpus.parentsPerCard, corpus.referencesPerCard, qlonglong(corpus.repeatedTitles));
    print("corpus_content_size", double(corpus.contentBytes) / kMB, "MB");
    // The peak before the export, kept to compare with the final peak and show what the export
    // added.
    const qint64 rssBeforeExport = peakRssKb();

    timer.restart();
    // Entry names are timed apart from writing the archive.
    const QStringList names = MarkdownExporter::entryNames(cards.cards());
    print("markdown_entry_names", double(timer.nsecsElapsed()) / 1e6, "ms");

    QTemporaryDir dir;
    // Every run writes to the same path, so the archive measured afterwards is the one from the
    // last run.
    const QString path = dir.filePath(MarkdownExporter::archiveName());
    QList<double> times;
    int progressCalls = 0;
    for (int run = 0; run < runs; ++run) {
        // The count is reset each run, so the printed count is that of the last run.
        progressCalls = 0;
        timer.restart();
        MarkdownExporter::writeMarkdownZip(cards, path,
                                           [&](qsizetype, qsizetype) { ++progressCalls; });
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("# %d runs: %.0f .. %.0f ms; %d progress calls; %lld entry names\n", runs,
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), progressCalls,
                qlonglong(names.size()));
    // The name carries N; for example N = 100000 gives "markdown_export_100000_cards".
    print("markdown_export_" + QByteArray::number(n) + "_cards", median(times), "ms");
    print("markdown_archive_size", double(QFileInfo(path).size()) / kMB, "MB");
    print("peak_memory_before_export", double(rssBeforeExport) / 1024.0, "MiB");
    print("peak_memory", double(peakRssKb()) / 1024.0, "MiB");
    return 0;
}
