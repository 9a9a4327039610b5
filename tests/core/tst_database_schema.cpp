#include "support/TestDatabase.h"

#include "core/db/Schema.h"
#include "core/db/SqliteConnection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace lumidex;
using namespace lumidex::test;

namespace {

struct SchemaEntity {
    QString type;
    QString name;
    QString table;
    QString sql;
};

QList<SchemaEntity> readSchema(const QString& path) {
    SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
    Statement s = connection.prepare(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
        "ORDER BY rowid"));
    QList<SchemaEntity> entities;
    while (s.step())
        entities.append({s.text(0), s.text(1), s.text(2), s.text(3)});
    return entities;
}

int fileVersion(const QString& path) {
    SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
    return connection.userVersion();
}

// Every entity of a version 3 file as SQLite keeps it, in creation order:
// the statements as they were when version 3 shipped. Files in users' hands
// carry exactly these; a change here is a new schema version.
const QList<SchemaEntity>& version3Schema() {
    static const QList<SchemaEntity> entities = {
        {"table", "meta_card_rows", "meta_card_rows",
         "CREATE TABLE meta_card_rows (id TEXT NOT NULL, title TEXT NOT NULL, content TEXT NOT "
         "NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, sync_status INTEGER NOT "
         "NULL DEFAULT 0, synced_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "meta_card_rows_idx_title", "meta_card_rows",
         "CREATE INDEX meta_card_rows_idx_title ON meta_card_rows(title)"},
        {"index", "meta_card_rows_idx_updated_at", "meta_card_rows",
         "CREATE INDEX meta_card_rows_idx_updated_at ON meta_card_rows(updated_at)"},
        {"index", "meta_card_rows_idx_created_at", "meta_card_rows",
         "CREATE INDEX meta_card_rows_idx_created_at ON meta_card_rows(created_at)"},
        {"table", "meta_card_trash_rows", "meta_card_trash_rows",
         "CREATE TABLE meta_card_trash_rows (id TEXT NOT NULL, tags TEXT NOT NULL DEFAULT '', "
         "title TEXT NOT NULL, content TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at "
         "INTEGER NOT NULL, sync_status INTEGER NOT NULL DEFAULT 0, synced_at INTEGER NOT NULL, "
         "PRIMARY KEY (id))"},
        {"index", "meta_card_trash_rows_idx_title", "meta_card_trash_rows",
         "CREATE INDEX meta_card_trash_rows_idx_title ON meta_card_trash_rows(title)"},
        {"index", "meta_card_trash_rows_idx_updated_at", "meta_card_trash_rows",
         "CREATE INDEX meta_card_trash_rows_idx_updated_at ON meta_card_trash_rows(updated_at)"},
        {"index", "meta_card_trash_rows_idx_created_at", "meta_card_trash_rows",
         "CREATE INDEX meta_card_trash_rows_idx_created_at ON meta_card_trash_rows(created_at)"},
        {"table", "tag_rows", "tag_rows",
         "CREATE TABLE tag_rows (id TEXT NOT NULL, name TEXT NOT NULL, created_at INTEGER NOT "
         "NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "tag_rows_updated_at", "tag_rows",
         "CREATE INDEX tag_rows_updated_at ON tag_rows(updated_at)"},
        {"index", "tag_rows_name", "tag_rows",
         "CREATE UNIQUE INDEX tag_rows_name ON tag_rows(name)"},
        {"table", "meta_card_tag_rows", "meta_card_tag_rows",
         "CREATE TABLE meta_card_tag_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, tag_id "
         "TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "meta_card_tag_rows_meta_card_tag", "meta_card_tag_rows",
         "CREATE UNIQUE INDEX meta_card_tag_rows_meta_card_tag ON meta_card_tag_rows(meta_card_id, "
         "tag_id)"},
        {"index", "meta_card_tag_rows_tag", "meta_card_tag_rows",
         "CREATE INDEX meta_card_tag_rows_tag ON meta_card_tag_rows(tag_id)"},
        {"index", "meta_card_rows_updated_at", "meta_card_tag_rows",
         "CREATE INDEX meta_card_rows_updated_at ON meta_card_tag_rows(created_at)"},
        {"table", "edge_rows", "edge_rows",
         "CREATE TABLE edge_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, "
         "parent_meta_card_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "edge_rows_meta_card_parent_meta_card", "edge_rows",
         "CREATE UNIQUE INDEX edge_rows_meta_card_parent_meta_card ON edge_rows(meta_card_id, "
         "parent_meta_card_id)"},
        {"index", "edge_rows_parent_meta_card", "edge_rows",
         "CREATE INDEX edge_rows_parent_meta_card ON edge_rows(parent_meta_card_id)"},
        {"table", "reference_rows", "reference_rows",
         "CREATE TABLE reference_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, "
         "reference_meta_card_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "reference_rows_meta_card_reference_meta_card", "reference_rows",
         "CREATE UNIQUE INDEX reference_rows_meta_card_reference_meta_card ON "
         "reference_rows(meta_card_id, reference_meta_card_id)"},
        {"index", "reference_rows_reference_meta_card", "reference_rows",
         "CREATE INDEX reference_rows_reference_meta_card ON "
         "reference_rows(reference_meta_card_id)"},
        {"table", "project_rows", "project_rows",
         "CREATE TABLE project_rows (id TEXT NOT NULL, name TEXT NOT NULL, tree TEXT NOT NULL "
         "DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id))"},
        {"index", "project_rows_updated_at_index", "project_rows",
         "CREATE INDEX project_rows_updated_at_index ON project_rows(updated_at)"},
        {"index", "project_rows_name_index", "project_rows",
         "CREATE UNIQUE INDEX project_rows_name_index ON project_rows(name)"},
        {"table", "meta_card_project_rows", "meta_card_project_rows",
         "CREATE TABLE meta_card_project_rows (id TEXT NOT NULL, meta_card_id TEXT NOT NULL, "
         "project_id TEXT NOT NULL, used_at INTEGER, created_at INTEGER NOT NULL, PRIMARY KEY "
         "(id))"},
        {"index", "meta_card_project_rows_meta_card_project_index", "meta_card_project_rows",
         "CREATE UNIQUE INDEX meta_card_project_rows_meta_card_project_index ON "
         "meta_card_project_rows(meta_card_id, project_id)"},
        {"table", "config_rows", "config_rows",
         "CREATE TABLE config_rows (id TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', created_at "
         "INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id))"},
    };
    return entities;
}

QString describe(const SchemaEntity& e) {
    return e.type + QLatin1Char(' ') + e.name + QStringLiteral(" on ") + e.table +
           QStringLiteral(": ") + e.sql;
}

// Compares entity by entity so that a failure names the one that differs.
void compareSchema(QList<SchemaEntity> actual, QList<SchemaEntity> expected, bool ordered) {
    const auto byName = [](const SchemaEntity& a, const SchemaEntity& b) {
        return a.name < b.name;
    };
    if (!ordered) {
        std::sort(actual.begin(), actual.end(), byName);
        std::sort(expected.begin(), expected.end(), byName);
    }
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(describe(actual[i]), describe(expected[i]));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class TestDatabaseSchema : public QObject {
    Q_OBJECT
private slots:
    void newFileHasEveryEntityInOrder() {
        TempDatabase t;
        t.run([](DbSession&) {});
        compareSchema(readSchema(t.path()), version3Schema(), true);
        QCOMPARE(fileVersion(t.path()), 3);
    }

    void oddIndexCoversTagLinks() {
        TempDatabase t;
        t.run([](DbSession&) {});
        for (const SchemaEntity& e : readSchema(t.path())) {
            if (e.name == QLatin1String("meta_card_rows_updated_at")) {
                QCOMPARE(e.table, QStringLiteral("meta_card_tag_rows"));
                QCOMPARE(e.sql, QStringLiteral("CREATE INDEX meta_card_rows_updated_at ON "
                                               "meta_card_tag_rows(created_at)"));
                return;
            }
        }
        QFAIL("index missing");
    }

    void upgradesLegacyFilesKeepingData_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("v1") << 1;
        QTest::newRow("v2") << 2;
    }
    void upgradesLegacyFilesKeepingData() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        createLegacyDatabase(path, version);
        {
            MyDatabase db(path);
            const auto cards = await(db.run([](DbSession& s) { return s.listMetaCards(); }));
            QCOMPARE(cards.size(), 2);
            QCOMPARE(cards[0].title, QStringLiteral("Beta"));
            QCOMPARE(cards[1].content, QStringLiteral("see [[Beta]]"));
            const auto tags = await(db.run([](DbSession& s) { return s.listTagRows(); }));
            QCOMPARE(tags.size(), 1);
            const auto edges = await(db.run([](DbSession& s) {
                return s.listEdgeRowsWithCardByCardIds({QStringLiteral("card-b")});
            }));
            QCOMPARE(edges.size(), 1);
            QCOMPARE(edges[0].parent.title, QStringLiteral("Alpha"));
            const auto trash = await(db.run([](DbSession& s) { return s.listDeletedMetaCards(); }));
            QVERIFY(trash.isEmpty());
        }
        QCOMPARE(fileVersion(path), 3);
        // An upgraded file carries the same statements as a new one.
        compareSchema(readSchema(path), version3Schema(), false);
    }

    void migrationPrintsItsLines() {
        // The console lines are part of the upgrade's observable behaviour.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        createLegacyDatabase(path, 1);
        QProcess cli;
        cli.start(QStringLiteral(LUMIDEX_CLI_PATH), {QStringLiteral("--db"), path, QStringLiteral("init")});
        QVERIFY(cli.waitForFinished(20000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(cli.exitCode(), 0);
        const int one = out.indexOf(QStringLiteral("======= Executing migration from==1 ========"));
        const int two = out.indexOf(QStringLiteral("======= Executing migration from==2 ========"));
        const int three = out.indexOf(QStringLiteral("======= Executing migration from==3 ========"));
        QVERIFY(one >= 0 && one < two && two < three);
        QVERIFY(out.contains(QStringLiteral("schema version: 3")));
    }

    void newerFileIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("future.db"));
        createLegacyDatabase(path, 2);
        {
            SqliteConnection c(path);
            c.setUserVersion(7);
        }
        MyDatabase db(path);
        const auto cards = await(db.run([](DbSession& s) { return s.listMetaCards(); }));
        QCOMPARE(cards.size(), 2);
        await(db.barrier());
        QCOMPARE(fileVersion(path), 7);
        bool hasTrash = false;
        for (const SchemaEntity& e : readSchema(path))
            hasTrash |= e.name == QLatin1String("meta_card_trash_rows");
        QVERIFY(!hasTrash);
    }

    void timesAreWholeSecondsInLocalTime() {
        TempDatabase t;
        const QDateTime saved(QDate(2024, 3, 9), QTime(10, 15, 42, 900), Qt::LocalTime);
        auto companion = cardCompanion(QStringLiteral("c1"), QStringLiteral("T"));
        companion.createdAt = saved;
        companion.updatedAt = saved;
        const auto row = t.run([companion](DbSession& s) {
            s.createOrUpdateMetaCardRow(companion);
            return s.retrieveMetaCardRowById(QStringLiteral("c1"));
        });
        QVERIFY(row.has_value());
        QCOMPARE(row->updatedAt.time(), QTime(10, 15, 42, 0));
        QCOMPARE(row->createdAt.date(), QDate(2024, 3, 9));
        QCOMPARE(row->updatedAt.timeSpec(), Qt::LocalTime);
    }

    void insertFillsDefaults() {
        TempDatabase t;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto row = t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("c1"), QStringLiteral("T")));
            return s.retrieveMetaCardRowById(QStringLiteral("c1"));
        });
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(row->syncStatus, 0);
        QVERIFY(row->syncedAt.toSecsSinceEpoch() >= before);
        QVERIFY(row->syncedAt.toSecsSinceEpoch() <= after);
        QCOMPARE(row->createdAt, row->syncedAt);

        // A generated identifier when none is given.
        const auto tags = t.run([](DbSession& s) {
            TagRowsCompanion tag;
            tag.name = QStringLiteral("x");
            s.batchCreateOrUpdateTagRow({tag});
            return s.listTagRows();
        });
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags[0].id.size(), 21);
    }

    void integrityCheckNamesEachFailingColumn_data() {
        QTest::addColumn<int>("titleLength");
        QTest::addColumn<bool>("withContent");
        QTest::addColumn<QStringList>("expectedInMessage");
        QTest::newRow("512 stored") << 512 << true << QStringList{};
        QTest::newRow("513 refused") << 513 << true
                                     << QStringList{"title: Must at most be 512 characters long."};
        QTest::newRow("both columns") << 513 << false
                                      << QStringList{"title: Must at most be 512 characters long.",
                                                     "content:"};
    }
    void integrityCheckNamesEachFailingColumn() {
        QFETCH(int, titleLength);
        QFETCH(bool, withContent);
        QFETCH(QStringList, expectedInMessage);
        TempDatabase t;
        MetaCardRowsCompanion companion;
        companion.id = QStringLiteral("c1");
        companion.title = QString(titleLength, QLatin1Char('x'));
        if (withContent)
            companion.content = QStringLiteral("body");
        QString message;
        try {
            t.run([companion](DbSession& s) { s.createOrUpdateMetaCardRow(companion); });
        } catch (const InvalidDataError& error) {
            message = QString::fromUtf8(error.what());
        }
        for (const QString& part : expectedInMessage)
            QVERIFY2(message.contains(part), qPrintable(message));
        const int count = t.run([](DbSession& s) { return int(s.listMetaCards().size()); });
        QCOMPARE(count, expectedInMessage.isEmpty() ? 1 : 0);
    }

    void trashWithoutTagsStoresEmptyText() {
        TempDatabase t;
        MetaCardTrashRowsCompanion trash;
        trash.id = QStringLiteral("c1");
        trash.title = QStringLiteral("T");
        trash.content = QStringLiteral("");
        const auto rows = t.run([trash](DbSession& s) {
            s.createDeletedMetaCardRow(trash);
            return s.listDeletedMetaCards();
        });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].tags, QString());
    }

    void rowRecordsRoundTripThroughJson() {
        MetaCardProjectRow row;
        row.id = QStringLiteral("i");
        row.metaCardId = QStringLiteral("m");
        row.projectId = QStringLiteral("p");
        row.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        const QJsonObject json = row.toJson();
        QCOMPARE(json.keys(), (QStringList{"createdAt", "id", "metaCardId", "projectId", "usedAt"}));
        QVERIFY(json.value(QStringLiteral("usedAt")).isNull());
        QCOMPARE(json.value(QStringLiteral("createdAt")).toDouble(), 1700000000000.0);
        QCOMPARE(MetaCardProjectRow::fromJson(json), row);
        MetaCardProjectRowsCompanion change;
        change.usedAt = std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(5));
        QCOMPARE(row.copyWith(change).usedAt->toSecsSinceEpoch(), 5);
        QCOMPARE(row.copyWith(change).projectId, row.projectId);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSchema)
#include "tst_database_schema.moc"
