// lumidex-cli search and list against the library's own search and card list,
// and the refusal of missing databases.
#include "support/CardFixture.h"
#include "support/CliRun.h"

#include "core/search/HitSegments.h"
#include "core/search/Search.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace lumidex;
using namespace lumidex::test;

namespace {

using Result = CliResult;

Result runOn(const QString& db, const QStringList& args, const QString& home) {
    CliOptions options;
    options.workDir = home;
    return runCli(home, QStringList{QStringLiteral("--db"), db} + args, options);
}

QString bracketed(const HighlightedText& text) {
    QString out;
    for (const HitSegment& segment : text.segments)
        out += segment.kind == SegmentKind::hit ? QLatin1Char('[') + segment.text + QLatin1Char(']')
                                                : segment.text;
    return out;
}

const MetaCard& byId(const MetaCardList& all, const QString& id) {
    const MetaCard* card = all.findById(id);
    if (!card)
        qFatal("no card %s", qPrintable(id));
    return *card;
}

// What the command should print, from the library's search: the tags, then
// every card with its hit lines; in the card form, the whole cards.
QString expectedText(const QString& query, const QStringList& tags, const QList<MetaCard>& found) {
    QString out;
    for (const QString& tag : tags)
        out += bracketed(tagHighlight(tag, query)) + QLatin1Char('\n');
    for (const MetaCard& card : found) {
        out += card.id() + QStringLiteral("  ") + bracketed(highlight(card.title(), query)) +
               QLatin1Char('\n');
        if (card.content().isEmpty())
            continue;
        for (const QString& line : bracketed(highlight(card.content(), query)).split('\n'))
            out += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    return out;
}

QString expectedJson(const QStringList& tags, const QList<MetaCard>& found,
                     const MetaCardList& all) {
    QByteArray out =
        "{\"tags\":" +
        QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact) +
        ",\"cards\":[";
    for (qsizetype i = 0; i < found.size(); ++i)
        out += (i > 0 ? "," : "") + byId(all, found[i].id()).toJsonBytes();
    return QString::fromUtf8(out + "]}\n");
}

QStringList idsOf(const QList<MetaCard>& cards) {
    QStringList ids;
    for (const MetaCard& card : cards)
        ids.append(card.id());
    return ids;
}

QDateTime at(int minute) {
    return QDateTime(QDate(2024, 3, 1), QTime(9, 0)).addSecs(60 * minute);
}

} // namespace

class TestCliSearch : public QObject {
    Q_OBJECT

    CardFixture f;
    QTemporaryDir home;

    void setUpdatedAt(const QString& id, const QDateTime& time) {
        f.t.run([&](DbSession& s) {
            Statement statement = s.connection().prepare(
                QStringLiteral("UPDATE meta_card_rows SET updated_at = ?1 WHERE id = ?2"));
            statement.bind(1, time);
            statement.bind(2, id);
            statement.execute();
        });
    }

    MetaCardList allCards() {
        return f.t.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); });
    }

    Result cli(const QStringList& args) { return runOn(f.t.path(), args, home.path()); }

private slots:
    void initTestCase() {
        // Cards chosen for the edges of matching, then a generated crowd in
        // which many cards share an update time.
        const QList<std::pair<QString, QString>> edgeCards{
            {"Memory leak", "found a memory leak in the parser"},
            {"memo", "MEMORY is cheap, LEAK is not"},
            {"leak memory", "nothing else"},
            {"内存泄漏", "内存 leak 的 原因"},
            {"存储", "内 and 存 apart"},
            {"100% done", "a 1000 other"},
            {"snake_case", "axb and a_b"},
            {"path", "C:\\temp\\a\\b"},
            {"ÄRGER", "über Ärger"},
            {"Meſſage", "not a Message"},
            {"Message", "plain mess"},
            {"foo", "bar"},
            {"abc", "overlapping"},
            {"ab bc", "apart"},
            {"tab", "x\ty"},
            {"far hit", "line one without it\nline two runs long enough to put the word past "
                        "forty units: MEMORY here\nand after it"},
            {"memory in the title only", "not here\non two lines"},
            {"edge", "memory"},
            {"Kelvin", QStringLiteral("\u212Aey comes before key")},
        };
        const QStringList vocabulary{"memory", "Leak",  "内存", "内", "cache", "100%", "_",
                                     "\\",     "ärger", "ab",   "BC", "x%y",   "ſ"};
        QRandomGenerator random(12);
        QList<MetaCard> cards;
        for (const auto& [title, content] : edgeCards)
            cards.append(MetaCard(MetaCard::Init{.title = title, .content = content}));
        for (int i = 0; i < 200; ++i) {
            QStringList words;
            const int count = 1 + int(random.bounded(6));
            for (int k = 0; k < count; ++k)
                words.append(vocabulary[random.bounded(vocabulary.size())]);
            const QString title = QStringLiteral("g%1 ").arg(i) + words.mid(0, 2).join("");
            cards.append(MetaCard(MetaCard::Init{
                .title = title,
                .content = words.mid(2).join(i % 3 ? QStringLiteral(" ") : QStringLiteral("\n")),
                .tags = i % 4 ? QStringList{QStringLiteral("memo-%1").arg(i % 5)}
                              : QStringList{QStringLiteral("内存")}}));
        }
        // Links in both directions, so the card form has lists to show.
        cards[1] = MetaCard(MetaCard::Init{.title = cards[1].title(),
                                           .content = cards[1].content(),
                                           .tags = {"memo-tag"},
                                           .from = {link(cards[0])},
                                           .references = {link(cards[2])}});
        f.t.run([&](DbSession& s) {
            s.transaction([&] {
                for (const MetaCard& card : cards)
                    MetaCardRepository::createOrUpdateMetaCard(s, card);
            });
        });
        for (qsizetype i = 0; i < cards.size(); ++i)
            setUpdatedAt(cards[i].id(), at(int(i % 7)));
    }

    void searchPrintsWhatTheLibraryFinds_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("English") << "memory";
        QTest::newRow("mixed case") << "MeMoRy";
        QTest::newRow("leading and trailing blanks") << "  leak";
        QTest::newRow("trailing blank") << "leak ";
        QTest::newRow("Chinese, one character") << "内";
        QTest::newRow("Chinese, two characters") << "内存";
        QTest::newRow("percent") << "%";
        QTest::newRow("percent after digits") << "100%";
        QTest::newRow("underscore") << "_";
        QTest::newRow("underscore between") << "a_b";
        QTest::newRow("backslash") << "\\";
        QTest::newRow("backslash path") << "c:\\temp";
        QTest::newRow("non-ASCII folded") << "ärger";
        QTest::newRow("long s is no s") << "meſſ";
        QTest::newRow("s is no long s") << "mess";
        QTest::newRow("word across title and content") << "ob";
        QTest::newRow("tab inside") << "x\ty";
        QTest::newRow("Kelvin sign is no K") << "KEY";
        QTest::newRow("Kelvin sign") << QStringLiteral("\u212A");
        QTest::newRow("nothing") << "zzzz";
        QTest::newRow("empty") << "";
        QTest::newRow("two words") << "memory leak";
        QTest::newRow("two words, other order") << "leak memory";
        QTest::newRow("overlapping words") << "ab bc";
        QTest::newRow("overlapping words, other order") << "bc ab";
        QTest::newRow("same word twice") << "leak LEAK";
        QTest::newRow("Chinese and English") << "内存 leak";
        QTest::newRow("special characters") << "% _ \\";
        QTest::newRow("one word across title and content") << "foo ob";
        QTest::newRow("three words") << "memory 内 cache";
    }
    void searchPrintsWhatTheLibraryFinds() {
        QFETCH(QString, query);
        const MetaCardList all = allCards();
        const bool multiWord = query.trimmed().contains(' ');
        const QStringList tags = isMultiQuery(query)
                                     ? QStringList()
                                     : f.t.run([&](DbSession& s) { return searchTags(s, query); });
        const QList<MetaCard> found =
            multiWord ? searchCardsByWords(query, all)
                      : f.t.run([&](DbSession& s) { return searchCardsByOneWord(s, query); });
        if (!multiWord) // the database and the card list agree
            QCOMPARE(idsOf(found), idsOf(searchCardsByOneWord(query, all)));

        const Result text = cli({"search", query});
        QCOMPARE(text.code, 0);
        QCOMPARE(text.out, expectedText(query, tags, found));
        const Result json = cli({"search", query, "--json"});
        QCOMPARE(json.code, 0);
        QCOMPARE(json.out, expectedJson(tags, found, all));
    }

    void theTableFindsSomething() {
        // Guards the table above against comparing empty results only.
        const MetaCardList all = allCards();
        QVERIFY(searchCardsByWords(QStringLiteral("memory leak"), all).size() > 3);
        QVERIFY(searchCardsByWords(QStringLiteral("ab bc"), all).size() >= 1);
        QCOMPARE(searchCardsByOneWord(QStringLiteral("ob"), all).size(), 0);
        QCOMPARE(searchCardsByOneWord(QStringLiteral("a_b"), all).size(), 1);
        QVERIFY(cli({"search", "内存"}).out.count('\n') > 20);
    }

    void listKeepsTheCardListOrder_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("tag");
        QTest::newRow("all") << QStringList{} << qsizetype(-1) << QString();
        QTest::newRow("limit within equal times")
            << QStringList{"--limit", "20"} << qsizetype(20) << QString();
        QTest::newRow("limit 0") << QStringList{"--limit", "0"} << qsizetype(0) << QString();
        QTest::newRow("limit over all")
            << QStringList{"--limit", "100000"} << qsizetype(-1) << QString();
        QTest::newRow("tag") << QStringList{"--tag", "内存"} << qsizetype(-1)
                             << QStringLiteral("内存");
        QTest::newRow("tag with limit")
            << QStringList{"--tag", "memo-1", "--limit", "5"} << qsizetype(5) << "memo-1";
        QTest::newRow("unknown tag") << QStringList{"--tag", "nope"} << qsizetype(-1) << "nope";
    }
    void listKeepsTheCardListOrder() {
        QFETCH(QStringList, args);
        QFETCH(qsizetype, limit);
        QFETCH(QString, tag);
        QList<MetaCard> expected;
        for (const MetaCard& card : allCards()) {
            if (tag.isEmpty() || card.tags().contains(tag))
                expected.append(card);
        }
        if (limit >= 0)
            expected = expected.mid(0, limit);

        QByteArray json = "[";
        QString text;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            json += (i > 0 ? "," : "") + expected[i].toJsonBytes();
            const MetaCard& card = expected[i];
            text += card.id() + QStringLiteral("  ") + card.humanizedUpdatedAtWithYear() +
                    QStringLiteral("  ") + card.title();
            if (!card.tags().isEmpty())
                text += QStringLiteral("  #") + card.tags().join(QStringLiteral(" #"));
            text += QLatin1Char('\n');
        }
        const Result plain = cli(QStringList{"list"} + args);
        QCOMPARE(plain.code, 0);
        QCOMPARE(plain.out, text);
        const Result form = cli(QStringList{"list", "--json"} + args);
        QCOMPARE(form.code, 0);
        QCOMPARE(form.out, QString::fromUtf8(json + "]\n"));
    }

    void limitedListShowsLinksToCardsLeftOut() {
        // "memo" is a child and a referrer of cards the limit leaves out.
        const MetaCardList all = allCards();
        const MetaCard& memo = *std::find_if(all.begin(), all.end(), [](const MetaCard& card) {
            return card.title() == QLatin1String("memo");
        });
        setUpdatedAt(memo.id(), at(100));
        const Result r = cli({"list", "--limit", "1", "--json"});
        const QJsonArray listed = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(listed.size(), 1);
        const QJsonObject card = listed.first().toObject();
        QCOMPARE(card.value("title").toString(), QStringLiteral("memo"));
        QCOMPARE(card.value("from").toArray().first().toObject().value("title").toString(),
                 QStringLiteral("Memory leak"));
        QCOMPARE(card.value("references").toArray().first().toObject().value("title").toString(),
                 QStringLiteral("leak memory"));
        QCOMPARE(card.value("tags").toArray(), QJsonArray{"memo-tag"});
        // And the parent's list names the child it does not list.
        const QString parentId =
            card.value("from").toArray().first().toObject().value("id").toString();
        setUpdatedAt(parentId, at(200));
        const QJsonObject parent =
            QJsonDocument::fromJson(cli({"list", "--limit", "1", "--json"}).out.toUtf8())
                .array()
                .first()
                .toObject();
        QCOMPARE(parent.value("to").toArray().first().toObject().value("title").toString(),
                 QStringLiteral("memo"));
    }

    void missingDatabaseIsAnErrorForEveryCommandButInit_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("list") << QStringList{"list"};
        QTest::newRow("show") << QStringList{"show", "x"};
        QTest::newRow("search") << QStringList{"search", "x"};
        QTest::newRow("search words") << QStringList{"search", "x y"};
        QTest::newRow("tags") << QStringList{"tags"};
        QTest::newRow("projects") << QStringList{"projects"};
        QTest::newRow("trash list") << QStringList{"trash", "list"};
        QTest::newRow("add") << QStringList{"add", "title", "body"};
        QTest::newRow("edit") << QStringList{"edit", "x", "--title", "t"};
        QTest::newRow("delete") << QStringList{"delete", "x"};
        QTest::newRow("backup export") << QStringList{"backup", "export", "copy.db"};
        QTest::newRow("backup import") << QStringList{"backup", "import", "copy.db", "--yes"};
        QTest::newRow("export-markdown") << QStringList{"export-markdown", "cards.zip"};
    }
    void missingDatabaseIsAnErrorForEveryCommandButInit() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString missingFile = dir.filePath(QStringLiteral("none.db"));
        const QString missingFolder = dir.filePath(QStringLiteral("no/such/none.db"));
        for (const QString& db : {missingFile, missingFolder, dir.path()}) {
            const Result r = runOn(db, args, elsewhere.path());
            QCOMPARE(r.code, 1);
            QVERIFY(r.out.isEmpty());
            const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(QStringLiteral("lumidex-cli: cannot open database ") +
                                              QFileInfo(db).absoluteFilePath() + ": "),
                     qPrintable(lines.first()));
        }
        QVERIFY(!QFileInfo::exists(missingFile));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    void initCreatesTheFileButNoFolder() {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
        const Result created = runOn(fresh, {"init"}, dir.path());
        QCOMPARE(created.code, 0);
        QVERIFY(QFileInfo(fresh).isFile());
        QCOMPARE(runOn(fresh, {"list"}, dir.path()).code, 0);

        const QString nested = dir.filePath(QStringLiteral("no/fresh.db"));
        const Result refused = runOn(nested, {"init"}, dir.path());
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err.trimmed(), QStringLiteral("lumidex-cli: cannot open database ") +
                                            QFileInfo(nested).absoluteFilePath() +
                                            QStringLiteral(": no folder ") +
                                            QFileInfo(dir.filePath("no")).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
    }
};

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_cli_search.moc"
