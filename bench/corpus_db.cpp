// corpus_db COUNT PATH: writes a generated collection shaped like real notes
// into a new database file, for trying the application and for UI benchmarks.
#include "core/db/MyDatabase.h"
#include "support/CorpusGenerator.h"
#include "support/CorpusWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace lumidex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: corpus_db COUNT PATH\n");
        return 2;
    }
    const int count = QByteArray(argv[1]).toInt();
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (count <= 0 || QFile::exists(path)) {
        std::fprintf(stderr, "corpus_db: COUNT must be positive and PATH must not exist\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<MetaCard> cards = bench::CorpusGenerator().generate(count);
    MyDatabase db(path);
    db.transaction([&cards](DbSession& s) {
          bench::writeCorpus(s, cards);
      }).waitForFinished();
    std::printf("# wrote %d cards to %s in %lld ms\n", count, argv[2], timer.elapsed());
    return 0;
}
