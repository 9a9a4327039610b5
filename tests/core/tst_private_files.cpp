// Who may read the cards: the data and settings folders are the user's alone
// (0700), the live database, its journals and the settings file too (0600),
// also where an older version left them readable to all. Files the user
// exports get the mode the umask gives any file he saves.
#include "support/TestDatabase.h"

#include "core/backup/MarkdownExporter.h"
#include "core/db/SqliteConnection.h"
#include "core/services/DatabaseService.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// -1 when there is nothing at `path`; links are not followed.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QString octal(int mode) {
    return mode < 0 ? QStringLiteral("missing") : QString::number(mode, 8);
}

#define QCOMPARE_MODE(path, expected)                                                              \
    QVERIFY2(                                                                                      \
        modeOf(path) == (expected),                                                                \
        qPrintable(                                                                                \
            QStringLiteral("%1 is %2, not %3").arg(path, octal(modeOf(path)), octal(expected))))

void writeFile(const QString& path, const QByteArray& bytes, int mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// Sets the process's umask for one scope.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_previous;
};

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<Umask> m_umask;

    QString dataFolder() const {
        return QFileInfo(DatabaseService::getDatabaseFilePath()).absolutePath();
    }
    QString configFolder() const { return m_home.filePath(QStringLiteral("config/lumidex")); }

private slots:
    void initTestCase() {
        // The usual umask, under which files are made readable to all.
        m_umask = std::make_unique<Umask>(022);
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
        QVERIFY(dataFolder().startsWith(m_home.path()));
    }
    void cleanupTestCase() { m_umask.reset(); }

    void liveDatabaseIsPrivate_data() {
        QTest::addColumn<bool>("olderVersion");
        QTest::newRow("first start") << false;
        QTest::newRow("folder and file of an older version") << true;
    }
    void liveDatabaseIsPrivate() {
        QFETCH(bool, olderVersion);
        QVERIFY(QDir(dataFolder()).removeRecursively());
        const QString path = DatabaseService::getDatabaseFilePath();
        if (olderVersion) {
            QVERIFY(QDir().mkpath(dataFolder()));
            ::chmod(QFile::encodeName(dataFolder()).constData(), 0755);
            {
                SqliteConnection old(path);
                old.executeScript(
                    QStringLiteral("CREATE TABLE kept (x); INSERT INTO kept VALUES (1);"));
            }
            ::chmod(QFile::encodeName(path).constData(), 0644);
            QCOMPARE_MODE(path, 0644);
        }

        MyDatabase db(path);
        int journalMode = -1;
        await(db.run([&](DbSession& s) {
            // The journal exists while a write transaction has changed a page.
            s.connection().executeScript(
                QStringLiteral("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS probe (x); "
                               "INSERT INTO probe VALUES (1);"));
            journalMode = modeOf(path + QStringLiteral("-journal"));
            s.connection().executeScript(QStringLiteral("COMMIT;"));
        }));

        QCOMPARE_MODE(dataFolder(), 0700);
        QCOMPARE_MODE(path, 0600);
        QCOMPARE(octal(journalMode), octal(0600));
        if (olderVersion) {
            SqliteConnection check(path, SqliteConnection::Mode::ReadOnly);
            QVERIFY(check.prepare(QStringLiteral("SELECT x FROM kept")).step());
        }
    }

    // What SQLite may have left beside the file when an older version ended.
    void companionsOfTheDatabaseArePrivate() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumidex.db"));
        writeFile(path, {}, 0644);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            writeFile(path + QLatin1String(suffix), "pages", 0644);
        // A link is not followed: its target is someone else's business.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        writeFile(elsewhere, "not ours", 0644);
        QFile::remove(path + QStringLiteral("-shm"));
        QVERIFY(QFile::link(elsewhere, path + QStringLiteral("-shm")));

        makeDatabaseFilesPrivate(path);

        QCOMPARE_MODE(path, 0600);
        QCOMPARE_MODE(path + QStringLiteral("-journal"), 0600);
        QCOMPARE_MODE(path + QStringLiteral("-wal"), 0600);
        QCOMPARE_MODE(elsewhere, 0644);
    }

    void settingsArePrivate_data() {
        QTest::addColumn<bool>("olderVersion");
        QTest::newRow("first start") << false;
        QTest::newRow("folder and file of an older version") << true;
    }
    void settingsArePrivate() {
        QFETCH(bool, olderVersion);
        QVERIFY(QDir(configFolder()).removeRecursively());
        const QString file = QDir(configFolder()).filePath(QStringLiteral("lumidex.ini"));
        if (olderVersion) {
            QVERIFY(QDir().mkpath(configFolder()));
            ::chmod(QFile::encodeName(configFolder()).constData(), 0755);
            writeFile(file, "[General]\nlanguage=English\n", 0644);
        }
        {
            KeyValueStore store;
            store.write(QStringLiteral("sync_enable"), true);
            store.sync();
            if (olderVersion)
                QCOMPARE(store.readString(QStringLiteral("language")), QStringLiteral("English"));
        }
        QVERIFY(QFile(file).size() > 0);
        QCOMPARE_MODE(configFolder(), 0700);
        QCOMPARE_MODE(file, 0600);
        // Written again: the store replaces the file, the mode stays.
        {
            KeyValueStore store;
            store.write(QStringLiteral("language"), QStringLiteral("中文"));
            store.sync();
        }
        QCOMPARE_MODE(file, 0600);
    }

    void exportsFollowTheUmask_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("replacesPrivateFile");
        for (const char* kind : {"backup", "markdown"}) {
            for (int mask : {022, 027, 077, 002}) {
                QTest::addRow("%s, umask %03o", kind, mask)
                    << QString::fromLatin1(kind) << mask << false;
            }
            QTest::addRow("%s over a 0600 file, umask 022", kind)
                << QString::fromLatin1(kind) << 022 << true;
        }
    }
    void exportsFollowTheUmask() {
        QFETCH(QString, kind);
        QFETCH(int, umask);
        QFETCH(bool, replacesPrivateFile);
        TempDatabase source;
        source.run([](DbSession& s) { s.createOrUpdateMetaCardRow(cardCompanion("a", "A")); });
        QTemporaryDir dir;
        const QString target =
            dir.filePath(kind == QLatin1String("backup") ? QStringLiteral("lumidex_1.db")
                                                         : QStringLiteral("lumidex_1.zip"));
        if (replacesPrivateFile)
            writeFile(target, "an older export", 0600);
        {
            const Umask mask(mode_t(umask & 0777));
            if (kind == QLatin1String("backup"))
                await(DatabaseService::exportDatabaseTo(target, *source.db));
            else
                MarkdownExporter::writeMarkdownZip(
                    MetaCardList({MetaCard({.title = QStringLiteral("A")})}), target);
        }
        QCOMPARE_MODE(target, 0666 & ~umask);
        // Only the export is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(target).fileName()});
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
