#include "core/db/SqliteConnection.h"
#include "core/db/Schema.h"
#include "support/CliRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumidex;

namespace {

using Result = lumidex::test::CliResult;

class Cli {
public:
    // A new database, made as a user makes one.
    Cli() : m_db(m_dir.filePath(QStringLiteral("cards.db"))) {
        if (run({QStringLiteral("init")}).code != 0)
            qFatal("init failed");
    }
    explicit Cli(QString db) : m_db(std::move(db)) {}

    Result run(const QStringList& args, const QByteArray& input = {}) {
        lumidex::test::CliOptions options;
        options.input = input;
        return lumidex::test::runCli(m_dir.path(),
                                     QStringList{QStringLiteral("--db"), m_db} + args, options);
    }
    QJsonValue json(const QStringList& args) {
        const Result r = run(args + QStringList{QStringLiteral("--json")});
        if (r.code != 0)
            qFatal("%s", qPrintable(r.err));
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    QString idOf(const QString& title) {
        return json({QStringLiteral("show"), title}).toObject().value(QStringLiteral("id")).toString();
    }
    QString path() const { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QStringList titles(const QJsonValue& cards) {
    QStringList list;
    for (const QJsonValue& card : cards.toArray())
        list.append(card.toObject().value(QStringLiteral("title")).toString());
    return list;
}

}  // namespace

class TestCliCards : public QObject {
    Q_OBJECT
private slots:
    void addShowListOnAFreshDatabase() {
        Cli cli;
        QCOMPARE(cli.run({"add", "Parent", "see [[Kid]]", "--tag", "work"}).code, 0);
        QCOMPARE(cli.run({"add", "Child", "--parent", "Parent"}, "from stdin\n\n").code, 0);

        const QJsonObject child = cli.json({"show", "Child"}).toObject();
        QCOMPARE(child.value("content").toString(), QStringLiteral("from stdin"));
        QCOMPARE(titles(child.value("from")), QStringList{"Parent"});
        const QJsonObject parent = cli.json({"show", cli.idOf("Parent")}).toObject();
        QCOMPARE(titles(parent.value("references")), QStringList{"Kid"});
        QStringList children = titles(parent.value("to"));
        children.sort();
        QCOMPARE(children, (QStringList{"Child", "Kid"}));
        // Link cards carry id and title only.
        QCOMPARE(parent.value("to").toArray().first().toObject().value("content").toString(),
                 QString());

        QCOMPARE(titles(cli.json({"list", "--tag", "work"})), QStringList{"Parent"});
        QCOMPARE(cli.json({"list", "--limit", "1"}).toArray().size(), 1);
        const Result plain = cli.run({"show", "Parent"});
        QVERIFY(plain.out.contains(QStringLiteral("tags: work")));
    }

    void badInputFailsWithOneLineAndWritesNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("missing parent") << QStringList{"add", "x", "body", "--parent", "nope"} << 2;
        QTest::newRow("no title") << QStringList{"add"} << 2;
        QTest::newRow("unknown option") << QStringList{"list", "--bogus"} << 2;
        QTest::newRow("bad limit") << QStringList{"list", "--limit", "-3"} << 2;
        QTest::newRow("edit unknown id") << QStringList{"edit", "nope", "--title", "t"} << 2;
        QTest::newRow("title too long")
            << QStringList{"add", QString(513, QLatin1Char('t')), "[[ref]]"} << 1;
        QTest::newRow("show unknown") << QStringList{"show", "nope"} << 1;
    }
    void badInputFailsWithOneLineAndWritesNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Cli cli;
        QCOMPARE(cli.run({"add", "existing", "x"}).code, 0);
        const Result r = cli.run(args);
        QCOMPARE(r.code, code);
        // Debug builds also log to standard error; the message is one line.
        QCOMPARE(r.err.count(QStringLiteral("lumidex-cli: ")), 1);
        QVERIFY(!r.err.section(QStringLiteral("lumidex-cli: "), 1).trimmed().contains('\n'));
        QCOMPARE(titles(cli.json({"list"})), QStringList{"existing"});
    }

    void editRenamesAndRewritesReferences() {
        Cli cli;
        cli.run({"add", "Alpha", "a"});
        cli.run({"add", "Holder", "see [[Alpha]]"});
        const QString id = cli.idOf("Alpha");
        QCOMPARE(cli.run({"edit", id, "--title", "Beta", "--tag", "t1", "--tag", "t2"}).code, 0);
        QCOMPARE(cli.json({"show", "Holder"}).toObject().value("content").toString(),
                 QStringLiteral("see [[Beta]]"));
        QCOMPARE(cli.json({"show", id}).toObject().value("tags").toArray().size(), 2);
    }

    void deleteTrashRestore() {
        Cli cli;
        cli.run({"add", "Target", "t"});
        cli.run({"add", "Holder", "[[Target]]"});
        const QString target = cli.idOf("Target");
        const Result refused = cli.run({"delete", target});
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains(QStringLiteral(
            "Delete failed, please remove the reference to the card from other cards first")));

        const QString holder = cli.idOf("Holder");
        QCOMPARE(cli.run({"delete", holder}).code, 0);
        QCOMPARE(titles(cli.json({"trash", "list"})), QStringList{"Holder"});
        QCOMPARE(cli.run({"trash", "restore", holder}).code, 0);
        QVERIFY(cli.json({"trash", "list"}).toArray().isEmpty());
        QCOMPARE(cli.run({"delete", holder}).code, 0);
        QCOMPARE(cli.run({"trash", "empty"}).code, 0);
        QVERIFY(cli.json({"trash", "list"}).toArray().isEmpty());
        QCOMPARE(cli.run({"trash", "restore", holder}).code, 2);
    }

    void searchTagsAndProjectsOnAForeignFile() {
        // A file written by another program with the same schema.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foreign.db"));
        {
            SqliteConnection connection(path);
            for (const auto& [name, sql] : schema::creationOrder())
                connection.executeScript(sql);
            connection.executeScript(QStringLiteral(
                "INSERT INTO meta_card_rows VALUES ('c1', 'Rust notes', 'ownership', 1700000000, "
                "1700000300, 0, 1700000000);"
                "INSERT INTO meta_card_rows VALUES ('c2', 'misc', 'rust and go', 1700000000, "
                "1700000400, 0, 1700000000);"
                "INSERT INTO tag_rows VALUES ('t1', 'rustlang', 1700000000, 1700000000);"
                "INSERT INTO tag_rows VALUES ('t2', 'other', 1700000000, 1700000100);"
                "INSERT INTO meta_card_tag_rows VALUES ('l1', 'c1', 't1', 1700000000);"
                "INSERT INTO project_rows VALUES ('p1', 'Book', '', 1700000000, 1700000000);"
                "INSERT INTO meta_card_project_rows VALUES ('m1', 'c1', 'p1', NULL, 1700000000);"
                "INSERT INTO config_rows VALUES ('tag_stick_to_top_ids', 't1', 1700000000, "
                "1700000000);"));
            connection.setUserVersion(3);
        }
        Cli cli(path);
        const QJsonObject found = cli.json({"search", "rust"}).toObject();
        QCOMPARE(found.value("tags").toArray(), QJsonArray{"rustlang"});
        QCOMPARE(titles(found.value("cards")), (QStringList{"Rust notes", "misc"}));
        const QJsonObject multi = cli.json({"search", "rust go"}).toObject();
        QVERIFY(multi.value("tags").toArray().isEmpty());
        QCOMPARE(titles(multi.value("cards")), QStringList{"misc"});
        const Result plain = cli.run({"search", "own"});
        QVERIFY(plain.out.contains(QStringLiteral("[own]ership")));

        const Result tags = cli.run({"tags"});
        QCOMPARE(tags.out.split('\n').first(), QStringLiteral("* rustlang  1"));
        QVERIFY(cli.run({"projects"}).out.contains(QStringLiteral("p1  Book  1")));
    }
};

QTEST_GUILESS_MAIN(TestCliCards)
#include "tst_cli_cards.moc"
