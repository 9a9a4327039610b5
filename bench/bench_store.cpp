// Creates N cards with realistic content, tags, parents and references, then
// reopens the file and measures the first delivery of the card list.
// Usage: bench_store [N] (default 10000). Prints `name value unit` lines.
#include "core/db/MyDatabase.h"
#include "core/util/Id.h"

#include "core/util/ProcessSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace lumidex;

namespace {

const QStringList kWords = {
    QStringLiteral("note"),    QStringLiteral("idea"),    QStringLiteral("graph"),
    QStringLiteral("memory"),  QStringLiteral("project"), QStringLiteral("card"),
    QStringLiteral("reading"), QStringLiteral("theorem"), QStringLiteral("summary"),
    QStringLiteral("question"), QStringLiteral("answer"),  QStringLiteral("draft")};
const QStringList kChinese = {QStringLiteral("笔记"), QStringLiteral("想法"), QStringLiteral("卡片"),
                              QStringLiteral("学习"), QStringLiteral("记忆"), QStringLiteral("问题")};

QString paragraph(QRandomGenerator& random, int words, bool chinese) {
    QString text;
    for (int i = 0; i < words; ++i) {
        if (chinese)
            text += kChinese[random.bounded(kChinese.size())];
        else
            text += kWords[random.bounded(kWords.size())] + QLatin1Char(' ');
        if (i % 14 == 13)
            text += QLatin1Char('\n');
    }
    return text;
}

// Lengths from a few words to tens of kilobytes, skewed towards short cards.
int contentWords(QRandomGenerator& random) {
    const int bucket = random.bounded(100);
    if (bucket < 60)
        return 3 + random.bounded(40);
    if (bucket < 90)
        return 40 + random.bounded(400);
    if (bucket < 99)
        return 400 + random.bounded(2000);
    return 2000 + random.bounded(5000);
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    lumidex::applyProcessDefaults();
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QRandomGenerator random(42);

    QStringList ids;
    QStringList titles;
    for (int i = 0; i < n; ++i) {
        ids << newId();
        titles << QStringLiteral("Card %1 %2").arg(i).arg(kWords[i % kWords.size()]);
    }

    QElapsedTimer timer;
    {
        MyDatabase db(path);
        timer.start();
        db.transaction([&](DbSession& s) {
              QList<TagRowsCompanion> tags;
              QStringList tagIds;
              for (int t = 0; t < 50; ++t) {
                  TagRowsCompanion tag;
                  tag.id = newId();
                  tag.name = QStringLiteral("tag%1").arg(t);
                  tags << tag;
                  tagIds << *tag.id;
              }
              s.batchCreateOrUpdateTagRow(tags);
              for (int i = 0; i < n; ++i) {
                  const bool chinese = random.bounded(100) < 15;
                  QString content = paragraph(random, contentWords(random), chinese);
                  QList<ReferenceRowsCompanion> references;
                  if (i > 0 && random.bounded(100) < 30) {
                      const int target = random.bounded(i);
                      content += QStringLiteral(" see [[") + titles[target] + QStringLiteral("]]");
                      ReferenceRowsCompanion r;
                      r.metaCardId = ids[i];
                      r.referenceMetaCardId = ids[target];
                      references << r;
                  }
                  MetaCardRowsCompanion card;
                  card.id = ids[i];
                  card.title = titles[i];
                  card.content = content;
                  card.createdAt = QDateTime::currentDateTime().addSecs(-n + i);
                  card.updatedAt = card.createdAt;
                  s.createOrUpdateMetaCardRow(card);
                  QList<MetaCardTagRowsCompanion> cardTags;
                  for (int k = random.bounded(3); k > 0; --k) {
                      MetaCardTagRowsCompanion link;
                      link.metaCardId = ids[i];
                      link.tagId = tagIds[random.bounded(tagIds.size())];
                      cardTags << link;
                  }
                  s.batchCreateOrUpdateMetaCardTagRow(cardTags);
                  if (i > 0 && random.bounded(100) < 40) {
                      EdgeRowsCompanion edge;
                      edge.metaCardId = ids[i];
                      edge.parentMetaCardId = ids[random.bounded(i)];
                      s.batchCreateOrUpdateEdgeRow({edge});
                  }
                  s.batchCreateOrUpdateReferenceRow(references);
              }
          }).waitForFinished();
        print("insert_cards_ms", timer.nsecsElapsed() / 1e6, "ms");
    }

    {
        MyDatabase db(path);
        QObject receiver;
        qsizetype delivered = -1;
        timer.restart();
        WatchSubscription watch = db.watch(
            Table::MetaCardRows, [](DbSession& s) { return s.listMetaCards(); }, &receiver,
            [&](QList<MetaCardRow> rows) {
                delivered = rows.size();
                app.quit();
            });
        app.exec();
        print("open_and_first_list_ms", timer.nsecsElapsed() / 1e6, "ms");
        if (delivered != n) {
            std::fprintf(stderr, "expected %d cards, got %lld\n", n, qlonglong(delivered));
            return 1;
        }
    }
    print("file_size_mb", QFileInfo(path).size() / (1024.0 * 1024.0), "MB");
    print("cards", n, "count");
    return 0;
}
