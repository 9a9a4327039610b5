// lumidex-cli backup export/import and export-markdown, as separate processes.
#include "core/db/SqliteConnection.h"
#include "core/services/PartFile.h"
#include "core/services/ScratchDir.h"
#include "core/storage/DatabaseLock.h"
#include "support/CliRun.h"
#include "support/KilledProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumidex;
using lumidex::test::fileHash;

namespace {

using Result = lumidex::test::CliResult;

// One scratch home: XDG folders, a working folder and a database.
class Cli {
public:
    Result run(const QString& db, const QStringList& args) {
        QDir().mkpath(workDir());
        lumidex::test::CliOptions options;
        options.workDir = workDir();
        return lumidex::test::runCli(m_dir.path(), QStringList{QStringLiteral("--db"), db} + args,
                                     options);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString workDir() const { return m_dir.filePath(QStringLiteral("work")); }
    QString cacheDir() const { return m_dir.filePath(QStringLiteral("cache")); }

    // A database with `titles` as cards.
    QString database(const QString& name, const QStringList& titles) {
        const QString db = path(name);
        if (run(db, {QStringLiteral("init")}).code != 0)
            qFatal("init failed");
        for (const QString& title : titles) {
            const Result r =
                run(db, {QStringLiteral("add"), title, QStringLiteral("body of ") + title});
            if (r.code != 0)
                qFatal("%s", qPrintable(r.err));
        }
        return db;
    }
    QStringList titles(const QString& db) {
        const Result r = run(db, {QStringLiteral("list")});
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The command's own error lines; debug builds also log to standard error.
qsizetype errorLines(const Result& r) {
    qsizetype n = 0;
    for (const QString& line : r.err.split(QLatin1Char('\n')))
        n += line.startsWith(QLatin1String("lumidex-cli: ")) ? 1 : 0;
    return n;
}

} // namespace

class TestCliBackup : public QObject {
    Q_OBJECT
private slots:
    void exportThenImport() {
        Cli cli;
        const QString source = cli.database(QStringLiteral("source.db"),
                                            {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        const QStringList sourceTitles = cli.titles(source);
        const QStringList liveTitles = cli.titles(live);

        // Default name, in the current folder.
        Result r = cli.run(source, {QStringLiteral("backup"), QStringLiteral("export")});
        QCOMPARE(r.code, 0);
        const QStringList exported =
            QDir(cli.workDir()).entryList({QStringLiteral("lumidex_*.db")});
        QCOMPARE(exported.size(), 1);
        QVERIFY(exported.first().contains(
            QRegularExpression(QStringLiteral("^lumidex_\\d{12}\\.db$"))));
        const QString backup = QDir(cli.workDir()).filePath(exported.first());
        QCOMPARE(cli.run(source, {QStringLiteral("check"), backup}).code, 0);

        // Not confirmed (no terminal, no --yes): refused, nothing changed.
        const QByteArray before = fileHash(live);
        r = cli.run(live, {QStringLiteral("backup"), QStringLiteral("import"), backup});
        QVERIFY(r.code != 0);
        QCOMPARE(errorLines(r), 1);
        QVERIFY(r.err.contains(QStringLiteral("--yes")));
        QCOMPARE(fileHash(live), before);

        r = cli.run(live, {QStringLiteral("backup"), QStringLiteral("import"), backup,
                           QStringLiteral("--yes")});
        QCOMPARE(r.code, 0);
        QCOMPARE(cli.titles(live), sourceTitles);
        const QStringList kept =
            QDir(cli.path(QString())).entryList({QStringLiteral("live.db.before-restore-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(r.out.contains(kept.first()));
        QCOMPARE(cli.titles(cli.path(kept.first())), liveTitles);
        // The private copies went with the work.
        QCOMPARE(QDir(cli.cacheDir() + QStringLiteral("/lumidex"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void refusalsAreOneLineAndChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file")
            << QStringLiteral("text") << QStringLiteral("Not valid backup file of lumidex");
        QTest::newRow("newer version") << QStringLiteral("v4") << QStringLiteral("newer version");
        QTest::newRow("the live file")
            << QStringLiteral("live") << QStringLiteral("database in use");
        QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("Cannot read");
    }
    void refusalsAreOneLineAndChangeNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Cli cli;
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        QString candidate = cli.path(QStringLiteral("candidate.db"));
        if (kind == QLatin1String("text")) {
            QFile file(candidate);
            file.open(QIODevice::WriteOnly);
            file.write("not a database\n");
        } else if (kind == QLatin1String("v4")) {
            QCOMPARE(
                cli.run(live, {QStringLiteral("backup"), QStringLiteral("export"), candidate}).code,
                0);
            SqliteConnection(candidate).setUserVersion(4);
        } else if (kind == QLatin1String("live")) {
            candidate = live;
        }
        const QByteArray before = fileHash(live);
        const Result r = cli.run(live, {QStringLiteral("backup"), QStringLiteral("import"),
                                        candidate, QStringLiteral("--yes")});
        QCOMPARE(r.code, 1);
        QCOMPARE(errorLines(r), 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(fileHash(live), before);
    }

    void importUnderARunningWindow_data() {
        QTest::addColumn<QString>("window"); // where the window's lock is: "", "db", "link"
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("refused");
        QTest::newRow("window, no --force") << "db" << false << true;
        QTest::newRow("window, --force") << "db" << true << false;
        QTest::newRow("window, the database named through a link") << "link" << false << true;
        QTest::newRow("no window") << "" << false << false;
    }
    void importUnderARunningWindow() {
        QFETCH(QString, window);
        QFETCH(bool, force);
        QFETCH(bool, refused);
        Cli cli;
        const QString source = cli.database(QStringLiteral("source.db"), {QStringLiteral("Alpha")});
        const QString backup = cli.path(QStringLiteral("backup.db"));
        QCOMPARE(cli.run(source, {QStringLiteral("backup"), QStringLiteral("export"), backup}).code,
                 0);
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        const QString link = cli.path(QStringLiteral("link.db"));
        QVERIFY(QFile::link(live, link));
        // The window runs on the real file; the command names the link.
        DatabaseLock lock(live);
        if (!window.isEmpty())
            QVERIFY(lock.tryAcquire());
        const QString named = window == QLatin1String("link") ? link : live;
        const QStringList titlesBefore = cli.titles(live);
        const QByteArray before = fileHash(live);

        QStringList args{QStringLiteral("backup"), QStringLiteral("import"), backup,
                         QStringLiteral("--yes")};
        if (force)
            args.append(QStringLiteral("--force"));
        const Result r = cli.run(named, args);
        if (refused) {
            QCOMPARE(r.code, 1);
            QCOMPARE(errorLines(r), 1);
            QVERIFY2(r.err.split(QLatin1Char('\n'))
                         .contains(QStringLiteral("lumidex-cli: Lumidex is running on this "
                                                  "database; close it or use --force")),
                     qPrintable(r.err));
            QCOMPARE(fileHash(live), before);
            QCOMPARE(cli.titles(live), titlesBefore);
        } else {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(cli.titles(live), cli.titles(source));
        }
    }

    void exportToAnUnwritablePlaceFails() {
        Cli cli;
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        const Result r = cli.run(live, {QStringLiteral("backup"), QStringLiteral("export"),
                                        cli.path(QStringLiteral("no/such/folder/b.db"))});
        QCOMPARE(r.code, 1);
        QCOMPARE(errorLines(r), 1);
    }

    // The damaged file goes aside, the backup takes its place.
    void importOverADamagedDatabase() {
        Cli cli;
        const QString source = cli.database(QStringLiteral("source.db"),
                                            {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        const QString backup = cli.path(QStringLiteral("backup.db"));
        QCOMPARE(cli.run(source, {QStringLiteral("backup"), QStringLiteral("export"), backup}).code,
                 0);
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        {
            QFile file(live);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(100, '\0'));
        }
        const QByteArray damaged = fileHash(live);
        QVERIFY(cli.run(live, {QStringLiteral("list")}).code != 0);
        QCOMPARE(fileHash(live), damaged);

        const Result r = cli.run(live, {QStringLiteral("backup"), QStringLiteral("import"), backup,
                                        QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(cli.titles(live), cli.titles(source));
        const QStringList aside =
            QDir(cli.path(QString())).entryList({QStringLiteral("live.db.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileHash(cli.path(aside.first())), damaged);
        QVERIFY2(r.out.contains(aside.first()), qPrintable(r.out));
    }

    // An existing file is replaced only when asked with --force.
    void existingTargetNeedsForce_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("force");
        const QStringList backup{QStringLiteral("backup"), QStringLiteral("export")};
        const QStringList markdown{QStringLiteral("export-markdown")};
        QTest::newRow("backup export") << backup << false;
        QTest::newRow("backup export --force") << backup << true;
        QTest::newRow("export-markdown") << markdown << false;
        QTest::newRow("export-markdown --force") << markdown << true;
    }
    void existingTargetNeedsForce() {
        QFETCH(QStringList, command);
        QFETCH(bool, force);
        Cli cli;
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        const QString target = cli.path(QStringLiteral("exported"));
        lumidex::test::writeFile(target, "the user's own file");
        const QByteArray before = fileHash(target);

        QStringList args = command + QStringList{target};
        if (force)
            args.append(QStringLiteral("--force"));
        const Result r = cli.run(live, args);

        if (!force) {
            QCOMPARE(r.code, 1);
            QCOMPARE(errorLines(r), 1);
            QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
            QCOMPARE(fileHash(target), before);
            QCOMPARE(QDir(cli.path(QString())).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("exported"), QStringLiteral("live.db")}));
            return;
        }
        QCOMPARE(r.code, 0);
        QVERIFY(fileHash(target) != before);
        if (command.first() == QLatin1String("backup"))
            QCOMPARE(cli.run(live, {QStringLiteral("check"), target}).code, 0);
        else
            QVERIFY(readFile(target).startsWith("PK"));
    }

    // Every run first clears what killed runs left in the cache folder, and
    // nothing of a run still going.
    void startClearsWhatKilledRunsLeft() {
        Cli cli;
        const QString live = cli.database(QStringLiteral("live.db"), {QStringLiteral("Mine")});
        const QString cache = cli.cacheDir() + QStringLiteral("/lumidex");
        QVERIFY(QDir().mkpath(cache));
        ScratchDir::setBaseDirectoryForTesting(cache);
        const QString exportTarget = cli.path(QStringLiteral("cards.zip"));
        const QString deadScratch =
            lumidex::test::inKilledProcess([] { return (new ScratchDir)->path(); });
        const QString deadPart = lumidex::test::inKilledProcess([exportTarget] {
            return (new PartFile(exportTarget, PartFile::Access::UserDefault))->path();
        });
        auto running = std::make_unique<ScratchDir>();
        ScratchDir::setBaseDirectoryForTesting({});
        QVERIFY(QFileInfo::exists(deadScratch));
        QVERIFY(QFileInfo::exists(deadPart));

        QCOMPARE(cli.run(live, {QStringLiteral("list")}).code, 0);

        QVERIFY(!QFileInfo::exists(deadScratch));
        QVERIFY(!QFileInfo::exists(deadPart));
        QVERIFY(QFileInfo::exists(running->path()));
        running.reset();
        QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void markdownExport() {
        Cli cli;
        const QString live =
            cli.database(QStringLiteral("live.db"),
                         {QStringLiteral("Alpha"), QStringLiteral("a/b"), QStringLiteral("笔记")});
        Result r = cli.run(live, {QStringLiteral("export-markdown")});
        QCOMPARE(r.code, 0);
        const QStringList zips = QDir(cli.workDir()).entryList({QStringLiteral("lumidex_*.zip")});
        QCOMPARE(zips.size(), 1);
        QFile zip(QDir(cli.workDir()).filePath(zips.first()));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        const QByteArray bytes = zip.readAll();
        // The end record's entry count.
        const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
        QVERIFY(end >= 0);
        QCOMPARE(quint8(bytes[end + 10]) | (quint8(bytes[end + 11]) << 8), 3);
        QVERIFY(bytes.contains("a:b.md"));
        QVERIFY(bytes.contains(QStringLiteral("笔记.md").toUtf8()));

        r = cli.run(live,
                    {QStringLiteral("export-markdown"), cli.path(QStringLiteral("missing/x.zip"))});
        QCOMPARE(r.code, 1);
        QCOMPARE(errorLines(r), 1);

        // Never over the database in use.
        const QByteArray before = fileHash(live);
        r = cli.run(live, {QStringLiteral("export-markdown"), live});
        QCOMPARE(r.code, 1);
        QCOMPARE(errorLines(r), 1);
        QCOMPARE(fileHash(live), before);
    }
};

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
