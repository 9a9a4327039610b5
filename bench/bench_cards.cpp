// Card store figures over N generated cards: bench_cards [N] (default 1000).
// Prints `name value unit` lines.
#include "core/db/MyDatabase.h"
#include "core/editing/SaveCard.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/search/Search.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/Id.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumidex;

namespace {

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

template <class T>
T await(QFuture<T> future) {
    // Results come from other threads; no event loop needed.
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

class TextGenerator {
public:
    explicit TextGenerator(quint32 seed) : m_random(seed) {
        const char* syllables[] = {"ka", "lo", "mi", "ter", "san", "do", "ri", "ven", "pa", "qui",
                                   "stor", "al", "ne", "mor", "tha", "ux", "be", "ly", "gra", "pen"};
        while (m_words.size() < 3000) {
            QString word;
            const int parts = 1 + int(m_random.bounded(3));
            for (int i = 0; i < parts; ++i)
                word += QLatin1String(syllables[m_random.bounded(20)]);
            if (!m_words.contains(word))
                m_words.append(word);
        }
        m_chinese = QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞");
    }

    QString words(int count, bool chinese) {
        QString text;
        for (int i = 0; i < count; ++i) {
            if (chinese) {
                text += m_chinese.at(m_random.bounded(int(m_chinese.size())));
            } else {
                if (i > 0)
                    text += QLatin1Char(i % 12 == 0 ? '\n' : ' ');
                text += m_words.at(m_random.bounded(int(m_words.size())));
            }
        }
        return text;
    }

    // A few words mostly, sometimes paragraphs, rarely tens of kilobytes.
    int length() {
        const int roll = int(m_random.bounded(100));
        if (roll < 60)
            return 3 + int(m_random.bounded(30));
        if (roll < 95)
            return 100 + int(m_random.bounded(900));
        return 2000 + int(m_random.bounded(6000));
    }

    QRandomGenerator& random() { return m_random; }

private:
    QRandomGenerator m_random;
    QStringList m_words;
    QString m_chinese;
};

void generate(MyDatabase& db, int n) {
    db.transaction([n](DbSession& s) {
          TextGenerator text(42);
          QStringList ids, titles;
          QList<TagRowsCompanion> tags;
          for (int i = 0; i < 200; ++i) {
              TagRowsCompanion tag;
              tag.name = QStringLiteral("tag%1").arg(i);
              tags.append(tag);
          }
          s.batchCreateOrUpdateTagRow(tags);
          QStringList tagIds;
          for (const TagRow& row : s.listTagRows())
              tagIds.append(row.id);

          QList<MetaCardTagRowsCompanion> tagLinks;
          QList<EdgeRowsCompanion> edges;
          QList<ReferenceRowsCompanion> references;
          const QDateTime base = QDateTime::currentDateTime().addDays(-400);
          for (int i = 0; i < n; ++i) {
              const bool chinese = text.random().bounded(100) < 15;
              QString content = text.words(text.length(), chinese);
              if (i == n / 2)
                  content += QStringLiteral(" zyxwrare");
              MetaCardRowsCompanion row;
              row.id = newId();
              row.title = QStringLiteral("card %1 ").arg(i) + text.words(3, chinese);
              row.createdAt = base.addSecs(i * 60);
              row.updatedAt = base.addSecs(i * 60 + 30);
              if (i > 0 && text.random().bounded(100) < 25) {
                  const int target = int(text.random().bounded(i));
                  content += QStringLiteral(" [[") + titles[target] + QStringLiteral("]]");
                  ReferenceRowsCompanion reference;
                  reference.metaCardId = *row.id;
                  reference.referenceMetaCardId = ids[target];
                  references.append(reference);
              }
              if (i > 0 && text.random().bounded(100) < 30) {
                  EdgeRowsCompanion edge;
                  edge.metaCardId = *row.id;
                  edge.parentMetaCardId = ids[int(text.random().bounded(i))];
                  edges.append(edge);
              }
              const int tagCount = int(text.random().bounded(4));
              for (int t = 0; t < tagCount; ++t) {
                  MetaCardTagRowsCompanion link;
                  link.metaCardId = *row.id;
                  link.tagId = tagIds[int(text.random().bounded(int(tagIds.size())))];
                  tagLinks.append(link);
              }
              row.content = content;
              s.createOrUpdateMetaCardRow(row);
              ids.append(*row.id);
              titles.append(*row.title);
          }
          s.batchCreateOrUpdateMetaCardTagRow(tagLinks);
          s.batchCreateOrUpdateEdgeRow(edges);
          s.batchCreateOrUpdateReferenceRow(references);
      }).waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    KeyValueStore store(dir.filePath(QStringLiteral("store.conf")));
    {
        MyDatabase db(path);
        QElapsedTimer timer;
        timer.start();
        generate(db, n);
        std::printf("# generated %d cards in %lld ms\n", n, timer.elapsed());
    }

    MyDatabase db(path);
    MetaCardRepository repo(db, store);
    QObject receiver;
    MetaCardList latest;
    int deliveries = 0;
    QElapsedTimer timer;
    timer.start();
    WatchSubscription sub = repo.watchListAllMetaCards(&receiver, [&](MetaCardList list) {
        latest = std::move(list);
        ++deliveries;
    });
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    print("first_full_list", double(timer.nsecsElapsed()) / 1e6, "ms");
    print("peak_memory", double(peakRssKb()) / 1024.0, "MiB");
    print("cards_in_list", double(latest.size()), "cards");

    QList<double> saves;
    QList<double> commits;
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
        const MetaCard saved = await(saveCard(db, {card, {}, {}}));
        commits.append(double(timer.nsecsElapsed()) / 1e6);
        while (deliveries == before || latest.at(0).id() != saved.id())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        saves.append(double(timer.nsecsElapsed()) / 1e6);
    }
    print("save_to_fresh_list_median", median(saves), "ms");
    print("save_commit_only_median", median(commits), "ms");

    auto timeSearch = [&](const char* name, const QString& query) {
        QList<double> runs;
        qsizetype found = 0;
        for (int i = 0; i < 5; ++i) {
            timer.restart();
            found = await(searchCards(db, query, latest)).size();
            runs.append(double(timer.nsecsElapsed()) / 1e6);
        }
        print(name, median(runs), "ms");
        std::printf("# %s found %lld cards\n", name, qlonglong(found));
    };
    timeSearch("search_one_word_common_ms", QStringLiteral("kalo"));
    timeSearch("search_one_word_rare_ms", QStringLiteral("zyxwrare"));
    timeSearch("search_multi_word_ms", QStringLiteral("kalo mi"));

    QList<double> retrieves;
    for (int i = 0; i < 200; ++i) {
        const QString id = latest.at((i * 7919) % latest.size()).id();
        timer.restart();
        const std::optional<MetaCard> card = await(repo.retrieveMetaCardById(id));
        retrieves.append(double(timer.nsecsElapsed()) / 1e3);
        if (!card)
            return 1;
    }
    print("retrieve_meta_card_by_id_median", median(retrieves), "us");
    return 0;
}
